// Received traffic through the whole program: a flood of monitored lines from the TNC's side
// of the line into vektnc, which draws every byte in its cell model, timed until the end marker
// is painted on its screen; then again with every line logged (Alt-L), timed until the last line
// is in the log file, which must hold every byte; beside them the same flood through picocom, a
// plain pass-through terminal, timed until the end marker shows on its screen.
//
//   bench_receive_flood [MiB=4] [rounds=2]

#include "whole_program.h"

using namespace vektnc;

using namespace bench;

namespace {
struct Figures {
    double mbPerSecond = 0;
    double cpuPerMib = 0;
    double screenMb = 0;
};

constexpr double Mib = 1024.0 * 1024.0;

// Monitor-style lines, numbered so that a lost or repeated byte shows, ending in a marker line
// of its own whose last characters are the glyphs of the codes 1 to 6, which vektnc paints as
// GlyphMarker; the last byte is a CR, so that the log holds the whole flood.
constexpr const char* GlyphMarker = "\u263A\u263B\u2665\u2666\u2663\u2660";
std::string MakeFlood(std::size_t size, const std::string& marker, std::size_t& lines) {
    std::string flood;
    flood.reserve(size + 128);
    char line[96];
    lines = 0;
    while (flood.size() < size) {
        const int n = std::snprintf(
            line, sizeof line, "N0KN>BEACON,IAH*,LAG,AUS:\r\nHi there from Kansas City %06zu\r\n",
            lines);
        flood.append(line, static_cast<std::size_t>(n));
        lines += 2;
    }
    flood += marker + "\x01\x02\x03\x04\x05\x06\r";
    return flood;
}

Figures Report(const char* who, std::size_t bytes, Clock::duration wall, const ProcessUsage& before,
               const ProcessUsage& after, std::size_t screenBytes) {
    Figures f;
    f.mbPerSecond = static_cast<double>(bytes) / Seconds(wall) / 1e6;
    f.cpuPerMib = (after.cpuSeconds - before.cpuSeconds) / (static_cast<double>(bytes) / Mib);
    f.screenMb = static_cast<double>(screenBytes) / 1e6;
    std::printf("  %-8s %8.2f MB/s  %7.3f CPU-s/MiB  %6.3f s wall  %6.3f CPU-s  %6.2f MB painted\n",
                who, f.mbPerSecond, f.cpuPerMib, Seconds(wall),
                after.cpuSeconds - before.cpuSeconds, f.screenMb);
    return f;
}

// Feeds the flood and times it until `marker` shows in what the program paints.
std::optional<Figures> TimeUntilPainted(const char* who, Rig& rig, const Child& program,
                                        const std::string& flood, const std::string& marker,
                                        ProcessUsage& usage) {
    rig.screenBytes.expect(marker);
    const ProcessUsage before = UsageOf(program.pid());
    const std::size_t screenBefore = rig.screenTotal;
    rig.feedLine(flood);
    if (!rig.pumpUntil([&] { return rig.screenBytes.seen(); }, 300000, 1)) {
        std::printf("  %-8s the end marker never showed\n", who);
        return std::nullopt;
    }
    usage = UsageOf(program.pid());
    return Report(who, flood.size(), rig.screenBytes.seenAt() - *rig.firstFedAt(), before, usage,
                  rig.screenTotal - screenBefore);
}

// Every byte through the cell model only, timed until the end marker is painted.
std::optional<Figures> ThroughVektncScreen(const std::string& flood, ProcessUsage& memory) {
    StationFolder station;
    Rig rig;
    const std::unique_ptr<Child> vektnc = StartVektnc(rig, station);
    return TimeUntilPainted("vektnc", rig, *vektnc, flood, GlyphMarker, memory);
}

// The same with the log open: every line is written through to the log file as it completes.
std::optional<Figures> ThroughVektncLogged(const std::string& flood, ProcessUsage& memory) {
    StationFolder station;
    Rig rig;
    const std::unique_ptr<Child> vektnc = StartVektnc(rig, station);

    rig.typeKeys("\x1bl"); // Alt-L: open the day's log
    std::string logPath;
    std::size_t header = 0;
    const bool opened = rig.pumpUntil(
        [&] {
            const std::optional<std::string> path = station.logPath();
            if (!path) return false;
            const std::string bytes = ReadWholeFile(*path);
            if (!bytes.ends_with("\r\n\r\n\r\n")) return false;
            logPath = *path;
            header = bytes.size();
            return true;
        },
        5000);
    if (!opened) Fail("Alt-L opened no log");
    rig.pumpFor(300);

    const std::size_t wanted = header + flood.size();
    const ProcessUsage before = UsageOf(vektnc->pid());
    const std::size_t screenBefore = rig.screenTotal;
    rig.feedLine(flood);
    std::optional<Clock::time_point> logged;
    const bool complete = rig.pumpUntil(
        [&] {
            struct stat file {};
            if (::stat(logPath.c_str(), &file) == 0 &&
                static_cast<std::size_t>(file.st_size) >= wanted)
                logged = Clock::now();
            return logged.has_value();
        },
        300000, 1);
    const ProcessUsage after = UsageOf(vektnc->pid());
    memory = after;
    const std::string log = ReadWholeFile(logPath);
    const std::string_view body = std::string_view(log).substr(header);
    if (!complete || body != flood) {
        const auto mismatch = std::mismatch(body.begin(), body.end(), flood.begin(), flood.end());
        std::printf(
            "  vektnc   LOST DATA: the log holds %zu of %zu flood bytes, first difference at "
            "byte %zu%s\n",
            body.size(), flood.size(), static_cast<std::size_t>(mismatch.first - body.begin()),
            complete ? "" : " (timed out)");
        return std::nullopt;
    }
    Figures f = Report("+ log", flood.size(), *logged - *rig.firstFedAt(), before, after,
                       rig.screenTotal - screenBefore);
    std::printf("           the log holds every one of the %zu flood bytes\n", flood.size());
    return f;
}

std::optional<Figures> ThroughPicocom(const std::string& flood, const std::string& marker,
                                      long& peakKb) {
    Rig rig;
    const std::unique_ptr<Child> picocom = StartPicocom(rig);
    ProcessUsage usage;
    const std::optional<Figures> figures =
        TimeUntilPainted("picocom", rig, *picocom, flood, marker, usage);
    peakKb = usage.peakResidentKb;
    return figures;
}
} // namespace

int main(int argc, char** argv) {
    const double mib = argc > 1 ? std::atof(argv[1]) : 4.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string marker = "END OF FLOOD " + std::to_string(getpid()) + "-" +
                               std::to_string(Clock::now().time_since_epoch().count());
    std::size_t lines = 0;
    const std::string flood = MakeFlood(static_cast<std::size_t>(mib * Mib), marker, lines);
    std::printf("Receive flood: %.2f MiB, %zu monitored lines, 80x25 terminal drained, line at "
                "115200 baud (a pty: no pacing)\n",
                static_cast<double>(flood.size()) / Mib, lines + 1);

    std::vector<double> rate, cpu;
    long peakKb = 0;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        ProcessUsage memory, loggedMemory;
        long referencePeak = 0;
        const double rigBefore = SelfCpuSeconds();
        const std::optional<Figures> ours = ThroughVektncScreen(flood, memory);
        const std::optional<Figures> logged = ThroughVektncLogged(flood, loggedMemory);
        const std::optional<Figures> reference = ThroughPicocom(flood, marker, referencePeak);
        peakKb = std::max({peakKb, memory.peakResidentKb, loggedMemory.peakResidentKb});
        std::printf("  peak resident memory (VmHWM): vektnc %ld kB (at the end %ld kB its own, "
                    "%ld kB of files), picocom %ld kB\n",
                    memory.peakResidentKb, memory.anonymousKb, memory.fileKb, referencePeak);
        std::printf("  (this rig itself used %.3f CPU-s in the round, start-ups included)\n",
                    SelfCpuSeconds() - rigBefore);
        if (!ours || !logged || !reference) continue;
        rate.push_back(ours->mbPerSecond / reference->mbPerSecond);
        cpu.push_back(ours->cpuPerMib / reference->cpuPerMib);
        std::printf(
            "  vektnc / picocom: rate %.2fx, CPU per MiB %.2fx; with the log %.2fx, %.2fx\n",
            rate.back(), cpu.back(), logged->mbPerSecond / reference->mbPerSecond,
            logged->cpuPerMib / reference->cpuPerMib);
    }
    std::printf(
        "median of %zu rounds: rate %.2fx picocom's (target >= 1.50x), CPU per MiB %.2fx "
        "picocom's (target <= 1.00x); vektnc peak RSS %ld kB (target under 4 MB, 4096 kB)\n",
        rate.size(), Median(rate), Median(cpu), peakKb);
    return rate.size() == static_cast<std::size_t>(rounds) ? 0 : 1;
}
