// SPDX-License-Identifier: GPL-2.0-or-later
// Callsign lookups through samapi's socket as the terminal makes them (connect, check the
// server's user, request, reply), median and 99th percentile in microseconds, beside the same
// query made directly on the callbook file in this process; then the same lookups from 50
// clients at once (threads of this process, each with its share, each waiting a random 0 to 4 ms
// between its lookups: about 12,500 lookups a second in all), beside the one client; and the
// server's throughput when the 50 send their lookups back to back.
//
//   bench_samapi_lookup [licences] [lookups]

#include "samapi_rig.h"

#include "platform/samapi/samapi_client.h"

#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace bench = vektnc::bench;

namespace {

namespace samapi = vektnc::samapi;

void report(const char* what, std::vector<double> micros) {
    std::printf("%-36s median %6.1f us, p99 %6.1f us, max %7.1f us (%zu)\n", what,
                bench::Median(micros), bench::Percentile(micros, 99),
                *std::max_element(micros.begin(), micros.end()), micros.size());
}

template <typename Call>
std::vector<double> timed(const std::vector<std::string>& calls, Call call) {
    std::vector<double> micros;
    micros.reserve(calls.size());
    for (const std::string& callsign : calls) {
        const auto start = bench::Clock::now();
        call(callsign);
        micros.push_back(bench::Seconds(bench::Clock::now() - start) * 1e6);
    }
    return micros;
}

// The reference: the server's query on the same file, with no socket between.
std::vector<double> directLookups(const std::string& db, const std::vector<std::string>& calls) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT callsign, class, last_name, first_name, middle_initial, street,"
                       " city, state, zip, service FROM licence WHERE callsign = ?1",
                       -1, &select, nullptr);
    if (select == nullptr) bench::Fail("the callbook has no licence table");
    auto micros = timed(calls, [&](const std::string& callsign) {
        sqlite3_bind_text(select, 1, callsign.c_str(), -1, SQLITE_STATIC);
        while (sqlite3_step(select) == SQLITE_ROW) {}
        sqlite3_reset(select);
    });
    sqlite3_finalize(select);
    sqlite3_close(handle);
    return micros;
}

// The lookups shared among `clients` threads that all start at once, each waiting up to
// `pauseUs` (at random) between its lookups; every lookup's time, and the seconds all took.
std::vector<double> concurrentLookups(int multiplex, const std::vector<std::string>& calls,
                                      std::size_t clients, unsigned pauseUs, double& seconds) {
    std::vector<std::vector<double>> times(clients);
    std::atomic<bool> go{false};
    std::atomic<std::size_t> failed{0};
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            bench::Random random(c + 1);
            while (!go.load()) std::this_thread::yield();
            for (std::size_t i = c; i < calls.size(); i += clients) {
                if (pauseUs > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(random.below(pauseUs)));
                const auto start = bench::Clock::now();
                if (!samapi::Lookup(multiplex, samapi::MakeRequest(calls[i]))) ++failed;
                times[c].push_back(bench::Seconds(bench::Clock::now() - start) * 1e6);
            }
        });
    }
    const auto start = bench::Clock::now();
    go = true;
    for (std::thread& thread : threads) thread.join();
    seconds = bench::Seconds(bench::Clock::now() - start);
    if (failed > 0) bench::Fail(std::to_string(failed.load()) + " lookups got no reply");
    std::vector<double> all;
    for (const auto& some : times) all.insert(all.end(), some.begin(), some.end());
    return all;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t lookups = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10000;
    const bench::TempFolder folder;
    const bench::UlsSet set = bench::MakeUlsSet(folder.path(), bench::LicenceCount(argc, argv));
    const std::string db = folder.path() + "/callbook.db";
    bench::ImportInto(folder.path(), db);

    // Nine in ten lookups find a licence; the others ask for a callsign that is not there.
    bench::Random random(7);
    std::vector<std::string> calls;
    for (std::size_t i = 0; i < lookups; ++i)
        calls.push_back(random.chance(90)
                            ? set.activeCallsigns[random.below(set.activeCallsigns.size())]
                            : "ZZ" + std::to_string(random.below(10)) + "ZZZ");

    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    constexpr int Multiplex = 201;
    bench::Child server({bench::SamapiProgram(), "serve", "--db", db, "--mux", "201"}, "/",
                        bench::EnvironmentWith({}), "/dev/null");
    for (int i = 0; i < 500 && !samapi::Installed(Multiplex); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!samapi::Installed(Multiplex)) bench::Fail("samapi serve did not answer");

    std::size_t found = 0;
    const auto viaSocket = timed(calls, [&](const std::string& callsign) {
        const auto reply = samapi::Lookup(Multiplex, samapi::MakeRequest(callsign));
        if (!reply) bench::Fail("no reply");
        found += (*reply)[0] == samapi::Found;
    });
    const auto checks = timed(calls, [&](const std::string&) { samapi::Installed(Multiplex); });
    const auto direct = directLookups(db, calls);
    std::printf("%zu of %zu lookups found a licence\n", found, calls.size());
    report("lookup through the socket:", viaSocket);
    report("installation check:", checks);
    report("reference, direct query in-process:", direct);
    constexpr std::size_t Clients = 50;
    double seconds = 0;
    const auto concurrent = concurrentLookups(Multiplex, calls, Clients, 4000, seconds);
    report("50 clients at once, through the socket:", concurrent);
    std::printf("50 clients beside one: median %.2fx, p99 %.2fx; beside the direct query: median "
                "%.2fx, p99 %.2fx\n",
                bench::Median(concurrent) / bench::Median(viaSocket),
                bench::Percentile(concurrent, 99) / bench::Percentile(viaSocket, 99),
                bench::Median(concurrent) / bench::Median(direct),
                bench::Percentile(concurrent, 99) / bench::Percentile(direct, 99));
    concurrentLookups(Multiplex, calls, Clients, 0, seconds);
    std::printf("throughput, 50 clients back to back: %.0f lookups/s\n",
                static_cast<double>(calls.size()) / seconds);
    return 0;
}
