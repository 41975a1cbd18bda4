// SPDX-License-Identifier: GPL-2.0-or-later
// Received traffic at the line's real rate: a TNC at 9600 baud delivers about 960 bytes a
// second, in small chunks from its USB adapter. vektnc, picocom and minicom are each fed the
// same monitor-style lines in 16-byte writes at 960 B/s and at 1920 B/s, all at the same time on
// lines of their own, each in an 80 x 25 terminal that is drained as it goes; for each: CPU
// milliseconds per second (all threads), wake-ups per second (voluntary context switches) and bytes
// written to the terminal per byte received; and vektnc's peak resident memory, with the history
// of the lines that scrolled away (a few hundred at 960 B/s for 30 s). Fed together, all see the
// same speed of the machine, which on a shared host varies by a third from one half-minute to the
// next. The bulk floods are bench_receive_flood's.
//
//   bench_line_rate [seconds=30] [rates=960,1920]
//
// A vektnc whose TNC is at another site ("network": the same line behind ser2net's
// telnet(rfc2217) accepter on loopback) is fed at the same time, and weighed against the one on
// the local line; its own CPU only, ser2net's being the remote site's.
//
// BENCH_BESIDE may name another vektnc binary, measured at the same time as a further program
// (to weigh a change against the build before it).

#include "ser2net_server.h"
#include "whole_program.h"

using namespace vektnc;

using namespace bench;

namespace {
struct Figures {
    double cpuMsPerSecond = 0;
    double wakeupsPerSecond = 0;
    double consolePerByte = 0;
    long peakKb = 0; // VmHWM after the feed
};

// One program under measurement, on a rig of its own.
struct Measured {
    std::string name;
    bool beside = false; // BENCH_BESIDE's or the network one: in the report, not in the table
    std::unique_ptr<Rig> rig = std::make_unique<Rig>();
    std::unique_ptr<StationFolder> station;
    std::unique_ptr<Ser2net> ser2net; // the network one's
    std::unique_ptr<Child> vektnc;
    std::unique_ptr<Peer> peer;
    Figures figures;

    pid_t pid() const { return vektnc ? vektnc->pid() : peer->child().pid(); }
};

void measure(Measured& m, const std::string& traffic, int rate, Clock::time_point start) {
    const ProcessUsage before = UsageOf(m.pid());
    const std::size_t screenBefore = m.rig->screenTotal;
    FeedPaced(*m.rig, traffic, rate, start);
    const double wall = Seconds(Clock::now() - start);
    const ProcessUsage after = UsageOf(m.pid());
    Figures& f = m.figures;
    f.cpuMsPerSecond = (after.cpuSeconds - before.cpuSeconds) * 1e3 / wall;
    f.wakeupsPerSecond = static_cast<double>(after.voluntary - before.voluntary) / wall;
    f.consolePerByte = static_cast<double>(m.rig->screenTotal - screenBefore) /
                       static_cast<double>(traffic.size());
    f.peakKb = after.peakResidentKb;
}

std::vector<Measured> startAll() {
    std::vector<Measured> programs;
    auto startVektnc = [&](std::string name, const std::string& program) {
        Measured& m = programs.emplace_back();
        m.name = std::move(name);
        m.station = std::make_unique<StationFolder>();
        m.vektnc = StartVektnc(*m.rig, *m.station, program);
    };
    startVektnc("vektnc", VektncProgram());
    if (Ser2netAvailable()) {
        Measured& m = programs.emplace_back();
        m.name = "network";
        m.beside = true;
        m.station = std::make_unique<StationFolder>();
        m.ser2net = std::make_unique<Ser2net>(m.rig->line().slave(), true, m.station->dir());
        if (!m.ser2net->start()) Fail("ser2net did not start");
        m.vektnc = StartVektnc(*m.rig, *m.station, VektncProgram(), m.ser2net->url());
    }
    for (const Peer::Kind kind : Peer::installed()) {
        Measured& m = programs.emplace_back();
        m.name = Peer::nameOf(kind);
        m.peer = std::make_unique<Peer>(kind, *m.rig, false);
    }
    if (const char* beside = std::getenv("BENCH_BESIDE"); beside != nullptr && *beside != '\0') {
        startVektnc("beside", beside);
        programs.back().beside = true;
    }
    return programs;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    std::vector<int> rates;
    for (const double rate : NumberList(argc > 2 ? argv[2] : "960,1920"))
        rates.push_back(static_cast<int>(rate));
    const std::vector<Peer::Kind> peers = Peer::installed();
    bool met = true;
    for (const int rate : rates) {
        const std::string traffic = MonitorLines(static_cast<std::size_t>(rate * seconds));
        std::printf("Line rate: %d B/s in %zu-byte writes for %.0f s, 80x25 terminal drained\n",
                    rate, PacedChunkBytes, seconds);
        std::vector<Measured> programs = startAll();
        // All are fed together, a chunk each at the same moments: in step, they weigh alike
        // (fed a fraction of the interval apart, the last one fed paid up to a fifth more).
        const auto start = Clock::now() + std::chrono::milliseconds(100);
        std::vector<std::thread> feeders;
        for (Measured& m : programs)
            feeders.emplace_back([&] { measure(m, traffic, rate, start); });
        for (std::thread& feeder : feeders) feeder.join();
        std::vector<Figures> figures;
        const Figures* network = nullptr;
        for (const Measured& m : programs) {
            if (m.ser2net) network = &m.figures;
            const Figures& f = m.figures;
            std::printf("  %-8s %7.2f ms CPU/s  %7.1f wake-ups/s  %6.2f console bytes per byte"
                        "  (%.0f s)\n",
                        m.name.c_str(), f.cpuMsPerSecond, f.wakeupsPerSecond, f.consolePerByte,
                        seconds);
            if (!m.beside) figures.push_back(f);
        }
        if (peers.size() < 2) std::printf("  minicom  not installed (scripts/deps --bench)\n");
        if (network == nullptr) std::printf("  network  ser2net not installed (scripts/deps)\n");
        const Figures& ours = figures[0];
        std::printf("  peak resident memory (VmHWM):");
        for (const Measured& m : programs)
            std::printf(" %s %ld kB", m.name.c_str(), m.figures.peakKb);
        std::printf(" (target for vektnc: 3 MB, 3072 kB)\n");
        if (rate == 960) met = met && ours.peakKb <= 3072;
        const double cpu = ours.cpuMsPerSecond / figures[1].cpuMsPerSecond;
        const double wakeups = ours.wakeupsPerSecond / figures[1].wakeupsPerSecond;
        std::printf("  vektnc / picocom: CPU %.2fx, wake-ups %.2fx; console bytes per byte %.2f "
                    "(targets at 960 B/s: <= 1.0x, <= 1.0x, <= 2)\n",
                    cpu, wakeups, ours.consolePerByte);
        if (rate == 960) met = met && cpu <= 1.0 && wakeups <= 1.0 && ours.consolePerByte <= 2;
        if (network != nullptr) {
            const double netCpu = network->cpuMsPerSecond / ours.cpuMsPerSecond;
            const double netWakeups = network->wakeupsPerSecond / ours.wakeupsPerSecond;
            std::printf("  network / vektnc: CPU %.2fx, wake-ups %.2fx; network / picocom: CPU "
                        "%.2fx (targets at 960 B/s: <= 1.0x beside the local line's spread)\n",
                        netCpu, netWakeups, network->cpuMsPerSecond / figures[1].cpuMsPerSecond);
        }
        std::vector<std::string> cells;
        for (const Figures& f : figures) {
            cells.push_back(Format("%.2f ms CPU/s, %.1f wake-ups/s, %.2f B/B", f.cpuMsPerSecond,
                                   f.wakeupsPerSecond, f.consolePerByte));
        }
        if (peers.size() < 2) cells.push_back("not installed");
        TableRow(Format("%d B/s in 16-byte writes: CPU, wake-ups, console bytes per byte", rate),
                 cells);
    }
    std::printf("targets at 960 B/s %s\n", met ? "met" : "MISSED");
    return 0;
}
