// SPDX-License-Identifier: GPL-2.0-or-later
// A day's update on a callbook of the real size: `samapi update` of a synthetic daily file of
// about 2,000 licences (changed, some cancelled, new ones) on a callbook of 1.5 million, the
// whole process timed, each day a file of its own (aim: within 1 s); and callsign lookups
// through the socket, one client back to back, while the days are applied, beside the same
// lookups with nothing going on (aim: their p99 within 2x the idle p99).
//
//   bench_samapi_update [licences] [days]

#include "samapi_rig.h"

#include "platform/samapi/samapi_client.h"

#include <atomic>
#include <thread>

namespace bench = vektnc::bench;
namespace samapi = vektnc::samapi;

namespace {

constexpr int Multiplex = 202;
constexpr std::size_t ChangedADay = 2000;

void report(const char* what, const std::vector<double>& micros) {
    std::printf("%-34s median %6.1f us, p99 %6.1f us, max %7.1f us (%zu)\n", what,
                bench::Median(micros), bench::Percentile(micros, 99),
                *std::max_element(micros.begin(), micros.end()), micros.size());
}

// Lookups back to back until `stop`, each one's time in microseconds.
std::vector<double> lookUntil(const std::vector<std::string>& calls, std::atomic<bool>& stop,
                              std::size_t most) {
    std::vector<double> micros;
    bench::Random random(11);
    while (!stop && micros.size() < most) {
        const std::string& call = calls[random.below(calls.size())];
        const auto start = bench::Clock::now();
        if (!samapi::Lookup(Multiplex, samapi::MakeRequest(call))) bench::Fail("no reply");
        micros.push_back(bench::Seconds(bench::Clock::now() - start) * 1e6);
    }
    return micros;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t days = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 5;
    const bench::TempFolder folder;
    const std::string weekly = folder.path() + "/weekly";
    std::filesystem::create_directory(weekly);
    const std::size_t licences = bench::LicenceCount(argc, argv);
    const bench::UlsSet set = bench::MakeUlsSet(weekly, licences);
    const std::string db = folder.path() + "/callbook.db";
    bench::ImportInto(weekly, db);
    std::vector<std::string> dailies;
    std::size_t named = 0;
    for (std::size_t d = 0; d < days; ++d) {
        const std::string day = folder.path() + "/day" + std::to_string(d);
        std::filesystem::create_directory(day);
        named += bench::WriteSyntheticDay(day, licences, ChangedADay, d + 1).licences;
        bench::ZipUls(day, day + ".zip");
        dailies.push_back(day + ".zip");
    }
    std::printf("%zu daily files, %zu licences each on average\n", days, named / days);

    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    bench::Child server(
        {bench::SamapiProgram(), "serve", "--db", db, "--mux", std::to_string(Multiplex)}, "/",
        bench::EnvironmentWith({}), "/dev/null");
    for (int i = 0; i < 500 && !samapi::Installed(Multiplex); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!samapi::Installed(Multiplex)) bench::Fail("samapi serve did not answer");

    std::atomic<bool> never{false};
    lookUntil(set.activeCallsigns, never, 2000); // the callbook's pages in the cache
    const std::vector<double> idle = lookUntil(set.activeCallsigns, never, 20000);
    std::vector<double> during, updates;
    for (const std::string& daily : dailies) {
        std::atomic<bool> done{false};
        std::vector<double> these;
        std::thread looker([&] { these = lookUntil(set.activeCallsigns, done, SIZE_MAX); });
        const bench::Finished update =
            bench::RunToEnd({bench::SamapiProgram(), "update", "--db", db, daily}, "/dev/null");
        done = true;
        looker.join();
        if (update.status != 0) bench::Fail("samapi update failed");
        updates.push_back(update.seconds);
        during.insert(during.end(), these.begin(), these.end());
        std::printf("%s: samapi update %.3f s, peak RSS %.1f MB, %zu lookups meanwhile\n",
                    daily.substr(folder.path().size() + 1).c_str(), update.seconds,
                    static_cast<double>(update.peakResidentKb) / 1024.0, these.size());
    }
    std::printf("samapi update of a day on %zu licences: median %.3f s, max %.3f s\n", licences,
                bench::Median(updates), *std::max_element(updates.begin(), updates.end()));
    report("lookups idle:", idle);
    report("lookups during the updates:", during);
    std::printf("p99 during the updates beside idle: %.2fx\n",
                bench::Percentile(during, 99) / bench::Percentile(idle, 99));
    return 0;
}
