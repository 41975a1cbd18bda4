// SPDX-License-Identifier: GPL-2.0-or-later
// One run of vektnc or picocom for an instruction count: the program is started in an 80 x 25
// terminal (under the counter that BENCH_WRAP or BENCH_WRAP_PEER names: callgrind, or qemu-user
// logging each instruction), fed nothing for a while, monitor lines at a line's rate in 16-byte
// writes, or a flood, then ended with SIGTERM and waited for, so that the counter sees the
// whole run. The difference between a run with bytes and one without, over the bytes, is what
// a received byte costs; scripts/bench-instructions makes the runs and does the sums.
//
//   bench_instructions vektnc|picocom idle SECONDS
//   bench_instructions vektnc|picocom paced SECONDS RATE
//   bench_instructions vektnc|picocom flood BYTES
//   bench_instructions vektnc round BYTES
//
// The round is an operator's session in short, for the list of the code that runs in one
// (scripts/hot-text): a command typed to the TNC, a flood of BYTES on the screen, the day's log
// opened (Alt-L) and the flood again, a line's rate for a few seconds.
//
// Prints "received N bytes". BENCH_VEKTNC and BENCH_PICOCOM name other builds of the programs
// (those of another architecture).

#include "whole_program.h"

using namespace vektnc;

using namespace bench;

namespace {

// Pumps until nothing has been painted for `quietMs` (a slow, counted program may still be
// painting when the last byte went in), at most `limitMs`.
void pumpUntilQuiet(Rig& rig, int quietMs, int limitMs) {
    const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
    for (std::size_t before = rig.screenTotal + 1; before != rig.screenTotal;) {
        if (Clock::now() >= limit) Fail("the program was still painting at the time limit");
        before = rig.screenTotal;
        rig.pumpFor(quietMs);
    }
}

// Ends the program as a signal does and waits for it: a counter writes its sums at the end.
void endAndWait(Rig& rig, Child& program) {
    ::kill(program.pid(), SIGTERM);
    if (!rig.pumpUntil([&] { return !program.running(); }, 120000, 20))
        Fail("the program did not end after SIGTERM");
}

// Numbered lines ending in a marker line whose last characters are the codes 1 to 6: vektnc
// paints them as their glyphs, picocom passes them through.
std::string floodOfSize(std::size_t size) {
    return MonitorLines(size) + "\r\nend of flood \x01\x02\x03\x04\x05\x06\r\n";
}

// Feeds the flood and pumps until its end is painted: vektnc's glyphs, or picocom's codes.
void flood(Rig& rig, const std::string& bytes, bool vektnc) {
    rig.screenBytes.clear();
    rig.screenBytes.expect(vektnc ? "\u263A\u263B\u2665\u2666\u2663\u2660"
                                  : "\x01\x02\x03\x04\x05\x06");
    rig.feedLine(bytes);
    if (!rig.pumpUntil([&] { return rig.screenBytes.seen(); }, 600000, 1))
        Fail("the flood's end never showed");
}

// The round: what each step sends the terminal, over the bytes it received.
std::size_t round(Rig& rig, const StationFolder& station, std::size_t bytes) {
    rig.wire.expect("MHEARD\r");
    rig.typeKeys("MHEARD\r");
    if (!rig.pumpUntil([&] { return rig.wire.seen(); }, 60000)) Fail("the command never left");
    const std::string traffic = floodOfSize(bytes);
    flood(rig, traffic, true);
    rig.typeKeys("\x1bl"); // Alt-L: the day's log
    if (!rig.pumpUntil([&] { return station.logPath().has_value(); }, 60000))
        Fail("Alt-L opened no log");
    flood(rig, traffic, true);
    const std::string paced = MonitorLines(4 * 960);
    FeedPaced(rig, paced, 960, Clock::now());
    return 2 * traffic.size() + paced.size();
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : "";
    const std::string mode = argc > 2 ? argv[2] : "";
    if ((program != "vektnc" && program != "picocom") ||
        !((mode == "idle" && argc == 4) || (mode == "paced" && argc == 5) ||
          (mode == "flood" && argc == 4) ||
          (mode == "round" && argc == 4 && program == "vektnc"))) {
        std::fprintf(stderr, "usage: bench_instructions vektnc|picocom idle SECONDS | paced "
                             "SECONDS RATE | flood BYTES; bench_instructions vektnc round "
                             "BYTES\n");
        return 2;
    }
    Rig rig;
    StationFolder station;
    std::unique_ptr<Child> vektnc;
    std::unique_ptr<Peer> peer;
    if (program == "vektnc")
        vektnc = StartVektnc(rig, station);
    else
        peer = std::make_unique<Peer>(Peer::Kind::Picocom, rig, false);
    Child& child = vektnc ? *vektnc : peer->child();
    // Settled: what start-up paints is not counted as the answer to the bytes.
    pumpUntilQuiet(rig, 1000, 120000);

    std::size_t received = 0;
    if (mode == "idle") {
        rig.pumpFor(static_cast<int>(std::atof(argv[3]) * 1000));
    } else if (mode == "paced") {
        const double seconds = std::atof(argv[3]);
        const int rate = std::atoi(argv[4]);
        const std::string traffic = MonitorLines(static_cast<std::size_t>(rate * seconds));
        FeedPaced(rig, traffic, rate, Clock::now());
        received = traffic.size();
    } else if (mode == "flood") {
        const std::string bytes = floodOfSize(static_cast<std::size_t>(std::atof(argv[3])));
        flood(rig, bytes, vektnc != nullptr);
        received = bytes.size();
    } else {
        received = round(rig, station, static_cast<std::size_t>(std::atof(argv[3])));
    }
    pumpUntilQuiet(rig, 1000, 120000);
    endAndWait(rig, child);
    std::printf("received %zu bytes\n", received);
    return 0;
}
