// samapi: the callbook server the VEKTNC terminal looks callsigns up in (see --help).
#include "options.h"
#include "server.h"
#include "uls_import.h"

#include "platform/samapi/samapi_wire.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace vektnc::samapi;

int runImport(const Options& options) {
    const auto start = std::chrono::steady_clock::now();
    ImportSummary summary;
    const bool ok = ImportUls(
        options.inputs, options.db,
        [](const std::string& line) { std::fprintf(stderr, "samapi: %s\n", line.c_str()); },
        summary);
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
    case Options::Command::Serve:
        return Serve(options->multiplex.value_or(MultiplexNumber(std::getenv("SAMAPI"))),
                     options->db);
    }
    return 2;
}
