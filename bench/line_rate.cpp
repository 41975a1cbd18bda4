// Received traffic at the line's real rate: a TNC at 9600 baud delivers about 960 bytes a
// second, in small chunks from its USB adapter. vektnc, picocom and minicom are each fed the
// same monitor-style lines in 16-byte writes at 960 B/s and at 1920 B/s, one after the other in
// one run, in an 80 x 25 terminal that is drained as it goes; for each: CPU milliseconds per
// second (all threads), wake-ups per second (voluntary context switches) and bytes written to
// the terminal per byte received. The bulk floods are bench_receive_flood's.
//
//   bench_line_rate [seconds=30] [rates=960,1920]

#include "whole_program.h"

using namespace vektnc;

using namespace bench;

namespace {
struct Figures {
    double cpuMsPerSecond = 0;
    double wakeupsPerSecond = 0;
    double consolePerByte = 0;
};

constexpr std::size_t ChunkBytes = 16;

std::string MonitorLines(std::size_t size) {
    std::string text;
    char line[96];
    for (std::size_t n = 0; text.size() < size; ++n) {
        const int length =
            std::snprintf(line, sizeof line,
                          "N0KN-%zu>APRS,WIDE2-1:!3902.15N/09434.71W- line %06zu\r\n", n % 16, n);
        text.append(line, static_cast<std::size_t>(length));
    }
    text.resize(size);
    return text;
}

// Feeds `bytes` in 16-byte writes at `rate` bytes a second, draining both terminals meanwhile.
void FeedPaced(Rig& rig, std::string_view bytes, int rate) {
    const auto start = Clock::now();
    const auto interval = std::chrono::duration<double>(double(ChunkBytes) / rate);
    for (std::size_t sent = 0, chunk = 0; sent < bytes.size(); ++chunk) {
        const auto due =
            start + std::chrono::duration_cast<Clock::duration>(interval * double(chunk));
        while (Clock::now() < due) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
            rig.pump(static_cast<int>(std::max<long long>(0, left.count())));
        }
        const std::size_t n = std::min(ChunkBytes, bytes.size() - sent);
        if (::write(rig.line().master(), bytes.data() + sent, n) != static_cast<ssize_t>(n))
            Fail("the line took less than a chunk");
        sent += n;
    }
    rig.pumpFor(300); // the last chunk painted
}

Figures Measure(const char* who, Rig& rig, const Child& program, const std::string& traffic,
                int rate, double seconds) {
    const ProcessUsage before = UsageOf(program.pid());
    const std::size_t screenBefore = rig.screenTotal;
    const auto start = Clock::now();
    FeedPaced(rig, traffic, rate);
    const double wall = Seconds(Clock::now() - start);
    const ProcessUsage after = UsageOf(program.pid());
    Figures f;
    f.cpuMsPerSecond = (after.cpuSeconds - before.cpuSeconds) * 1e3 / wall;
    f.wakeupsPerSecond = static_cast<double>(after.voluntary - before.voluntary) / wall;
    f.consolePerByte =
        static_cast<double>(rig.screenTotal - screenBefore) / static_cast<double>(traffic.size());
    std::printf("  %-8s %7.2f ms CPU/s  %7.1f wake-ups/s  %6.2f console bytes per byte"
                "  (%.0f s)\n",
                who, f.cpuMsPerSecond, f.wakeupsPerSecond, f.consolePerByte, seconds);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    std::vector<int> rates;
    for (const double rate : NumberList(argc > 2 ? argv[2] : "960,1920"))
        rates.push_back(static_cast<int>(rate));
    const std::vector<Peer::Kind> peers = Peer::Installed();
    bool met = true;
    for (const int rate : rates) {
        const std::string traffic = MonitorLines(static_cast<std::size_t>(rate * seconds));
        std::printf("Line rate: %d B/s in %zu-byte writes for %.0f s, 80x25 terminal drained\n",
                    rate, ChunkBytes, seconds);
        std::vector<Figures> figures;
        {
            StationFolder station;
            Rig rig;
            const std::unique_ptr<Child> vektnc = StartVektnc(rig, station);
            figures.push_back(Measure("vektnc", rig, *vektnc, traffic, rate, seconds));
        }
        for (const Peer::Kind kind : peers) {
            Rig rig;
            const Peer peer(kind, rig, false);
            figures.push_back(Measure(peer.name(), rig, peer.child(), traffic, rate, seconds));
        }
        if (peers.size() < 2) std::printf("  minicom  not installed (scripts/deps --bench)\n");
        const Figures& ours = figures[0];
        const double cpu = ours.cpuMsPerSecond / figures[1].cpuMsPerSecond;
        const double wakeups = ours.wakeupsPerSecond / figures[1].wakeupsPerSecond;
        std::printf("  vektnc / picocom: CPU %.2fx, wake-ups %.2fx; console bytes per byte %.2f "
                    "(targets at 960 B/s: <= 1.0x, <= 1.0x, <= 2)\n",
                    cpu, wakeups, ours.consolePerByte);
        if (rate == 960) met = met && cpu <= 1.0 && wakeups <= 1.0 && ours.consolePerByte <= 2;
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
