// SPDX-License-Identifier: GPL-2.0-or-later
// samapi: the callbook server the VEKTNC terminal looks callsigns up in (see --help).
#include "fetch.h"
#include "options.h"
#include "server.h"
#include "uls_import.h"
#include "uls_update.h"

#include "platform/samapi/samapi_wire.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace vektnc::samapi;

// Runs one command of the program and turns its outcome into the exit status. main() parses the
// command line once and hands the resulting Options to one run function or to Serve(), whose own
// result becomes the status. An unusable command line gives 2 and a failed import, update or fetch
// gives 1. The closing figures of import and update go to standard output, while progress and
// failures go to standard error, so the two can be redirected apart.
void say(const std::string& line) {
    std::fprintf(stderr, "samapi: %s\n", line.c_str());
}

int runImport(const Options& options) {
    const auto start = std::chrono::steady_clock::now();
    ImportSummary summary;
    const bool ok = ImportUls(options.inputs, options.db, say, summary);
    if (!ok) {
        std::fprintf(stderr, "samapi: import failed; the callbook %s is unchanged\n",
                     options.db.c_str());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("samapi: %zu active licences from %zu lines into %s in %.1f s", summary.licences,
                summary.lines, options.db.c_str(), took.count());
    if (summary.damagedLines > 0) std::printf(" (%zu damaged lines skipped)", summary.damagedLines);
    std::printf("\n");
    return 0;
}

int runUpdate(const Options& options) {
    std::vector<DayApplied> applied;
    // `applied` is read even after a failure: the days it lists are printed first, and whether it
    // is empty decides which of the two failure messages follows.
    const bool ok = UpdateUls(options.inputs, options.db, options.force, say, applied);
    for (const DayApplied& day : applied)
        std::printf("samapi: %s of %s: %zu licences, %zu added, %zu replaced, %zu removed\n",
                    day.file.c_str(), day.date.c_str(), day.licences, day.added, day.replaced,
                    day.removed);
    if (!ok && applied.empty())
        std::fprintf(stderr, "samapi: update failed; the callbook %s is unchanged\n",
                     options.db.c_str());
    else if (!ok)
        std::fprintf(stderr, "samapi: update failed; the callbook %s keeps the days above\n",
                     options.db.c_str());
    return ok ? 0 : 1;
}

int runFetch(const Options& options) {
    // The last field is whether standard error, where say() writes, is a terminal.
    const FetchSettings settings{options.db, options.baseUrl, options.cache, isatty(2) == 1};
    return Fetch(settings, LocalToday(), say) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "samapi: %s\n", error.c_str());
        return 2;
    }
    switch (options->command) {
    case Options::Command::Help: std::fputs(HelpText, stdout); return 0;
    case Options::Command::Version: std::fputs(VersionText().c_str(), stdout); return 0;
    case Options::Command::Import: return runImport(*options);
    case Options::Command::Update: return runUpdate(*options);
    case Options::Command::Fetch: return runFetch(*options);
    case Options::Command::Serve:
        // value_or() evaluates its argument first, so SAMAPI is read even when --mux was given,
        // but its number counts only without --mux.
        return Serve(options->multiplex.value_or(MultiplexNumber(std::getenv("SAMAPI"))),
                     options->db);
    }
    return 2;
}
