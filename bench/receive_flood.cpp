// SPDX-License-Identifier: GPL-2.0-or-later
// Received traffic through the whole program: a flood of monitored lines from the TNC's side
// of the line into vektnc, which draws every byte in its cell model, timed until the end marker
// is painted on its screen; then again with every line logged (Alt-L), timed until the last line
// is in the log file, which must hold every byte; beside them the same flood through picocom and
// minicom, plain pass-through terminals, timed until the end marker shows on their screens, and
// again capturing to a file (picocom's --logfile, minicom's -C), timed until the marker is in it;
// and, for the rig's own limit, a reader that throws the flood away (dd into /dev/null).
// Each size of a list is flooded in turn, to show how the cost grows with the size; with 50 rows
// the terminal is 80 x 50 and vektnc is in its 50-line mode (Alt-Z) before the flood. The
// programs take turns in every round, the first of a round going last in the next, and each
// round prints the machine's load: a single run swings by half on a busy host, so the figures
// are the ratios of each round, given as their smallest, median and largest. The last lines are
// the rows of the figures table (see scripts/bench).
//
//   bench_receive_flood [MiB[,MiB...]=4] [rounds=7] [rows=25]
//
// BENCH_WRAP and BENCH_WRAP_PEER put a command before vektnc and before the peers (see
// whole_program.h). BENCH_IN_TMUX=1 runs vektnc, picocom and minicom each in a tmux session of
// its own, tmux's defaults on a private socket, whose client is the terminal the rig drains (a
// row taller, for tmux's status line; the discard reader has no screen and stays outside): a
// program's CPU is then that of the pane's program, and beside it the tmux server's in the same
// flood, what the program costs tmux; the end of the flood is still the marker in what reaches
// the rig's terminal, now tmux's drawing of the pane (or, when tmux drew it in pieces, the marker
// in the pane's text once the terminal is quiet); the rows of the table say "in tmux".

#include "whole_program.h"

using namespace vektnc;

using namespace bench;

namespace {
struct Figures {
    double mbPerSecond = 0;
    double cpuPerMib = 0;
    double screenMb = 0;
    long peakKb = 0;
    double tmuxCpuPerMib = -1; // the tmux server's, in tmux
};

constexpr double Mib = 1024.0 * 1024.0;

// Monitor-style lines, numbered so that a lost or repeated byte shows, ending in a marker line
// of its own whose last characters are the glyphs of the codes 1 to 6, which vektnc paints as
// GlyphMarker; the last byte is a CR, so that the log holds the whole flood.
constexpr const char* GlyphMarker = "\u263A\u263B\u2665\u2666\u2663\u2660";
std::string makeFlood(std::size_t size, const std::string& marker, std::size_t& lines) {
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

Figures report(const char* who, std::size_t bytes, Clock::duration wall, const ProcessUsage& before,
               const ProcessUsage& after, std::size_t screenBytes) {
    Figures f;
    f.mbPerSecond = static_cast<double>(bytes) / Seconds(wall) / 1e6;
    f.cpuPerMib = (after.cpuSeconds - before.cpuSeconds) / (static_cast<double>(bytes) / Mib);
    f.screenMb = static_cast<double>(screenBytes) / 1e6;
    std::printf(
        "  %-12s %8.2f MB/s  %7.3f CPU-s/MiB  %6.3f s wall  %6.3f CPU-s  %6.2f MB painted\n", who,
        f.mbPerSecond, f.cpuPerMib, Seconds(wall), after.cpuSeconds - before.cpuSeconds,
        f.screenMb);
    return f;
}

// The moment the flood reached its end, once it has.
using End = std::function<std::optional<Clock::time_point>()>;

// The end as the moment `holds` first holds.
End when(std::function<bool()> holds) {
    return [holds = std::move(holds)] {
        return holds() ? std::optional<Clock::time_point>(Clock::now()) : std::nullopt;
    };
}

// Feeds the flood and times it until its end, looked for after every read of the terminals.
std::optional<Figures> timeFlood(const char* who, Rig& rig, const Child& program,
                                 const std::string& flood, const End& end) {
    const ProcessUsage before = UsageOf(program.pid());
    const pid_t tmux = program.tmuxServerPid();
    const ProcessUsage tmuxBefore = tmux > 0 ? UsageOf(tmux) : ProcessUsage{};
    const std::size_t screenBefore = rig.screenTotal;
    rig.feedLine(flood);
    std::optional<Clock::time_point> doneAt;
    const bool finished = rig.pumpUntil(
        [&] {
            doneAt = end();
            return doneAt.has_value();
        },
        300000, 1);
    if (!finished) {
        std::printf("  %-12s the flood never reached its end (timed out)\n", who);
        return std::nullopt;
    }
    const ProcessUsage after = UsageOf(program.pid());
    const ProcessUsage tmuxAfter = tmux > 0 ? UsageOf(tmux) : ProcessUsage{};
    Figures f = report(who, flood.size(), *doneAt - *rig.firstFedAt(), before, after,
                       rig.screenTotal - screenBefore);
    f.peakKb = after.peakResidentKb;
    if (tmux > 0) {
        const double cpu = tmuxAfter.cpuSeconds - tmuxBefore.cpuSeconds;
        f.tmuxCpuPerMib = cpu / (static_cast<double>(flood.size()) / Mib);
        std::printf("  %-12s tmux server %6.1f ms CPU/MiB  %6.3f CPU-s\n", "",
                    f.tmuxCpuPerMib * 1e3, cpu);
    }
    return f;
}

std::size_t fileSize(const std::string& path) {
    struct stat file {};
    return ::stat(path.c_str(), &file) == 0 ? static_cast<std::size_t>(file.st_size) : 0;
}

// The end of a flood on the screen: the marker in what reaches the terminal. In tmux a drawing of
// tmux's own (its status line, the cursor) can fall between two pieces of the marker there; so,
// once the terminal has been quiet for a while after the flood, the marker in the pane's text is
// the end too, at the moment the last bytes reached the terminal (the CPU figures then include
// the quiet time, in which the programs spend next to nothing).
class ScreenEnd {
public:
    ScreenEnd(Rig& rig, const Child& program, std::string marker)
        : rig_(rig), program_(program), marker_(std::move(marker)) {
        rig_.screenBytes.expect(marker_);
    }
    std::optional<Clock::time_point> reached() {
        if (rig_.screenBytes.seen()) return rig_.screenBytes.seenAt();
        const Clock::time_point now = Clock::now();
        if (rig_.screenTotal != total_ || !rig_.lineFed()) {
            total_ = rig_.screenTotal;
            lastAt_ = now;
            return std::nullopt;
        }
        if (program_.tmuxServerPid() <= 0 || now - lastAt_ < std::chrono::milliseconds(300) ||
            lastAt_ == checkedAt_)
            return std::nullopt;
        checkedAt_ = lastAt_;
        if (program_.paneText().find(marker_) == std::string::npos) return std::nullopt;
        std::printf("  (tmux drew the marker in pieces; it was found in the pane)\n");
        return lastAt_;
    }

private:
    Rig& rig_;
    const Child& program_;
    std::string marker_;
    std::size_t total_ = 0;
    Clock::time_point lastAt_{}, checkedAt_{};
};

// Whether the last few kilobytes of a growing file hold `text`; read again only when it grew.
class FileEnd {
public:
    FileEnd(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}
    bool holds() {
        const std::size_t size = fileSize(path_);
        if (size == size_) return false;
        size_ = size;
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(size > 4096 ? size - 4096 : 0));
        std::string end(4096, '\0');
        in.read(end.data(), static_cast<std::streamsize>(end.size()));
        end.resize(static_cast<std::size_t>(in.gcount()));
        return end.find(text_) != std::string::npos;
    }

private:
    std::string path_;
    std::string text_;
    std::size_t size_ = 0;
};

// The flood through vektnc: into the cell model only, timed until the end marker is painted;
// or with the log open, every line written through to the log file as it completes, timed
// until the log holds the whole flood, which is then checked byte for byte.
std::optional<Figures> throughVektnc(const std::string& flood, bool logged, int rows) {
    StationFolder station;
    Rig rig(rows);
    const std::unique_ptr<Child> vektnc = StartVektnc(rig, station);
    if (rows == 50) ToFiftyLines(rig);
    if (!logged) {
        ScreenEnd end(rig, *vektnc, GlyphMarker);
        return timeFlood("vektnc", rig, *vektnc, flood, [&] { return end.reached(); });
    }

    const OpenedLog opened = OpenDayLog(rig, station);
    const std::string& logPath = opened.path;
    const std::size_t header = opened.header;
    rig.pumpFor(300);

    const std::size_t wanted = header + flood.size();
    const std::optional<Figures> f = timeFlood("vektnc+log", rig, *vektnc, flood,
                                               when([&] { return fileSize(logPath) >= wanted; }));
    const std::string log = ReadWholeFile(logPath);
    const std::string_view body = std::string_view(log).substr(header);
    if (body != flood) {
        const auto mismatch = std::mismatch(body.begin(), body.end(), flood.begin(), flood.end());
        std::printf(
            "  vektnc+log   LOST DATA: the log holds %zu of %zu flood bytes, first difference "
            "at byte %zu\n",
            body.size(), flood.size(), static_cast<std::size_t>(mismatch.first - body.begin()));
        return std::nullopt;
    }
    std::printf("               the log holds every one of the %zu flood bytes\n", flood.size());
    return f;
}

// The flood through a reference terminal, timed until the marker shows on its screen, or with a
// capture, until the marker is in the capture file.
std::optional<Figures> throughPeer(Peer::Kind kind, const std::string& flood,
                                   const std::string& marker, bool logged, int rows) {
    Rig rig(rows);
    const Peer peer(kind, rig, logged);
    if (!logged) {
        ScreenEnd end(rig, peer.child(), marker);
        return timeFlood(peer.name(), rig, peer.child(), flood, [&] { return end.reached(); });
    }
    FileEnd capture(peer.capturePath(), marker);
    const std::string who = std::string(peer.name()) + "+log";
    return timeFlood(who.c_str(), rig, peer.child(), flood, when([&] { return capture.holds(); }));
}

// The bytes a process has read so far (rchar of /proc/PID/io).
std::size_t bytesReadBy(pid_t pid) {
    std::istringstream io(ReadWholeFile("/proc/" + std::to_string(pid) + "/io"));
    std::string name;
    std::size_t count = 0;
    while (io >> name >> count)
        if (name == "rchar:") return count;
    return 0;
}

// The rig's own limit: the flood read from the line and thrown away (dd, raw, into /dev/null),
// timed until the reader has read it all.
std::optional<Figures> throughDiscardReader(const std::string& flood) {
    Rig rig;
    const Child reader({"/bin/dd", "of=/dev/null", "bs=64k", "status=none"}, ".",
                       EnvironmentWith({}), rig.line().slave());
    rig.pumpFor(200); // started and waiting on the line
    const std::size_t before = bytesReadBy(reader.pid());
    return timeFlood("discard", rig, reader, flood,
                     when([&] { return bytesReadBy(reader.pid()) - before >= flood.size(); }));
}

// The figures of one program at one size and mode over the rounds.
struct Series {
    std::vector<double> rate, cpu, tmuxCpu;
    long peakKb = 0;
    bool failed = false;
    void add(const std::optional<Figures>& f) {
        if (!f) {
            failed = true;
            return;
        }
        rate.push_back(f->mbPerSecond);
        cpu.push_back(f->cpuPerMib);
        peakKb = std::max(peakKb, f->peakKb);
        if (f->tmuxCpuPerMib >= 0) tmuxCpu.push_back(f->tmuxCpuPerMib);
    }
    std::string cell() const {
        if (failed || rate.empty()) return "failed";
        return Format("%.1f MB/s, %.0f ms CPU/MiB", Median(rate), Median(cpu) * 1e3);
    }
    std::string tmuxCell() const {
        if (failed || tmuxCpu.empty()) return "failed";
        return Format("%.1f ms tmux CPU/MiB", Median(tmuxCpu) * 1e3);
    }
};
} // namespace

int main(int argc, char** argv) {
    const std::vector<double> sizes = NumberList(argc > 1 ? argv[1] : "4");
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    const int rows = argc > 3 ? std::atoi(argv[3]) : 25;
    if (sizes.empty() || rounds < 1 || (rows != 25 && rows != 50))
        Fail("usage: bench_receive_flood [MiB[,MiB...]] [rounds] [25|50]");
    const std::string marker = "END OF FLOOD " + std::to_string(getpid()) + "-" +
                               std::to_string(Clock::now().time_since_epoch().count());
    const std::vector<Peer::Kind> peers = Peer::installed();
    const bool inTmux = InTmux();
    std::string terminal =
        rows == 50 ? "an 80 x 50 terminal (vektnc in 50-line mode)" : "an 80 x 25 terminal";
    if (inTmux) terminal += " in a tmux pane (each program in a session of its own)";
    const std::string mode =
        std::string(rows == 50 ? " in 50-line mode (80 x 50)" : "") + (inTmux ? " in tmux" : "");

    std::vector<std::pair<std::string, std::vector<std::string>>> table; // figure, cells
    long vektncPeak = 0;
    std::vector<long> peerPeak(2, 0);
    bool allMet = true;
    for (const double mib : sizes) {
        std::size_t lines = 0;
        const std::string flood = makeFlood(static_cast<std::size_t>(mib * Mib), marker, lines);
        std::printf("Receive flood: %.2f MiB, %zu monitored lines, %s drained, line at "
                    "115200 baud (a pty: no pacing)\n",
                    static_cast<double>(flood.size()) / Mib, lines + 1, terminal.c_str());
        // [mode][program]: mode 0 the screen only, 1 with the log; program 0 vektnc, then peers.
        std::vector<std::vector<Series>> series(2, std::vector<Series>(1 + 2));
        // Per round, vektnc's rate over picocom's: [mode]; and over the discard reader's.
        std::vector<std::vector<double>> ratios(2), tmuxRatios(2);
        Series discard;
        std::vector<double> ofDiscard;
        for (int round = 1; round <= rounds; ++round) {
            std::printf("round %d (load average %s)\n", round, LoadAverage().c_str());
            const double rigBefore = SelfCpuSeconds();
            for (const bool logged : {false, true}) {
                const auto floodVektnc = [&] {
                    series[logged][0].add(throughVektnc(flood, logged, rows));
                };
                if (round % 2 == 1) floodVektnc();
                for (const Peer::Kind kind : peers) {
                    series[logged][1 + static_cast<int>(kind)].add(
                        throughPeer(kind, flood, marker, logged, rows));
                }
                if (round % 2 == 0) floodVektnc();
                const Series& ours = series[logged][0];
                const Series& picocom = series[logged][1];
                if (!ours.failed && !picocom.failed && !peers.empty()) {
                    ratios[logged].push_back(ours.rate.back() / picocom.rate.back());
                    if (inTmux)
                        tmuxRatios[logged].push_back(ours.tmuxCpu.back() / picocom.tmuxCpu.back());
                }
                if (logged) continue;
                discard.add(throughDiscardReader(flood));
                if (!ours.failed && !discard.failed)
                    ofDiscard.push_back(ours.rate.back() / discard.rate.back());
            }
            std::printf("  (this rig itself used %.3f CPU-s in the round, start-ups included)\n",
                        SelfCpuSeconds() - rigBefore);
        }
        for (const bool logged : {false, true}) {
            const std::vector<Series>& s = series[logged];
            vektncPeak = std::max(vektncPeak, s[0].peakKb);
            for (std::size_t p = 0; p < 2; ++p)
                peerPeak[p] = std::max(peerPeak[p], s[1 + p].peakKb);
            std::vector<std::string> cells{s[0].cell()};
            for (std::size_t p = 0; p < 2; ++p) {
                const bool installed = p < peers.size();
                cells.push_back(installed ? s[1 + p].cell() : "not installed");
            }
            allMet = allMet && !s[0].failed;
            table.emplace_back(Format("Flood %g MiB%s, %s", mib, mode.c_str(),
                                      logged ? "with the log" : "screen only"),
                               cells);
            if (!inTmux) continue;
            std::vector<std::string> tmuxCells{s[0].tmuxCell()};
            for (std::size_t p = 0; p < 2; ++p)
                tmuxCells.push_back(p < peers.size() ? s[1 + p].tmuxCell() : "not installed");
            table.emplace_back(Format("Flood %g MiB%s, %s: what the program costs tmux", mib,
                                      mode.c_str(), logged ? "with the log" : "screen only"),
                               tmuxCells);
        }
        for (const bool logged : {false, true}) {
            if (ratios[logged].empty()) continue;
            std::printf("  vektnc / picocom rate per round, %s: min / median / max %s "
                        "(target: median >= %s)\n",
                        logged ? "both logging" : "screen only", Spread(ratios[logged]).c_str(),
                        logged ? "1.5x" : "2x");
            table.emplace_back(Format("Flood %g MiB%s, %s: vektnc / picocom rate per round", mib,
                                      mode.c_str(), logged ? "both logging" : "screen only"),
                               std::vector<std::string>{Spread(ratios[logged]), "reference", "-"});
            if (tmuxRatios[logged].empty()) continue;
            std::printf("  tmux's CPU for vektnc / for picocom per round, %s: min / median / "
                        "max %s (tmux's median for vektnc %.1f ms/MiB, for picocom %.1f ms/MiB)\n",
                        logged ? "both logging" : "screen only", Spread(tmuxRatios[logged]).c_str(),
                        Median(series[logged][0].tmuxCpu) * 1e3,
                        Median(series[logged][1].tmuxCpu) * 1e3);
        }
        if (!ofDiscard.empty()) {
            std::printf("  vektnc / discard reader rate per round, screen only: min / median / "
                        "max %s (target: median >= 0.5x; the reader's median %.1f MB/s)\n",
                        Spread(ofDiscard).c_str(), Median(discard.rate));
            table.emplace_back(
                Format("Flood %g MiB%s, screen only: vektnc / a reader that discards, per round",
                       mib, mode.c_str()),
                std::vector<std::string>{Spread(ofDiscard), "-", "-"});
        }
    }
    std::printf("peak resident memory (VmHWM) over the floods: vektnc %ld kB (target 3 MB, "
                "3072 kB), picocom %ld kB, minicom %ld kB\n",
                vektncPeak, peerPeak[0], peerPeak[1]);
    for (const auto& [figure, cells] : table) TableRow(figure, cells);
    TableRow(Format("Peak RSS (VmHWM) in the floods%s", mode.c_str()),
             {Format("%ld kB", vektncPeak), Format("%ld kB", peerPeak[0]),
              peers.size() > 1 ? Format("%ld kB", peerPeak[1]) : "not installed"});
    return allMet ? 0 : 1;
}
