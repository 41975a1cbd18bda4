// SPDX-License-Identifier: GPL-2.0-or-later
// What vektnc costs while its screen blanker runs (CPU of all its threads, wake-ups, bytes
// painted), beside the same figures idle with the screen shown, measured in turns in one run.
// Ctrl-S blanks the screen; a key wakes it, and the next Ctrl-S draws the display afresh, so
// that over the rounds both displays (the bounce and the typewriter) are measured.
//
//   bench_blanked_idle [seconds-per-round=10] [rounds=4]

#include "whole_program.h"

using namespace vektnc;
using namespace bench;

namespace {
struct Figures {
    double cpuSeconds = 0;
    long wakeups = 0;
    std::size_t painted = 0;
    int seconds = 0;
    void add(const ProcessUsage& before, const ProcessUsage& after, std::size_t bytes, int s) {
        cpuSeconds += after.cpuSeconds - before.cpuSeconds;
        wakeups += after.voluntary - before.voluntary;
        painted += bytes;
        seconds += s;
    }
    void print(const char* what) const {
        std::printf("  %-16s %7.4f %% of a core  %6.2f wake-ups/s  %8.0f bytes painted/s\n", what,
                    100.0 * cpuSeconds / seconds, static_cast<double>(wakeups) / seconds,
                    static_cast<double>(painted) / seconds);
    }
};

// `seconds` of pumping the program's screen and line, with its usage before and after.
void measure(Rig& rig, pid_t pid, int seconds, Figures& figures) {
    const ProcessUsage before = UsageOf(pid);
    const std::size_t painted = rig.screenTotal;
    rig.pumpFor(seconds * 1000);
    figures.add(before, UsageOf(pid), rig.screenTotal - painted, seconds);
}
} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 4;

    StationFolder station;
    Rig rig;
    const std::unique_ptr<Child> vektnc = StartVektnc(rig, station);
    Figures shown, blanked;
    for (int round = 0; round < rounds; ++round) {
        measure(rig, vektnc->pid(), seconds, shown);
        rig.typeKeys("\x13"); // Ctrl-S
        if (!rig.pumpUntil([&] { return rig.shown.contains("KORVAN"); }, 3000))
            Fail("Ctrl-S did not blank the screen");
        measure(rig, vektnc->pid(), seconds, blanked);
        // A key wakes it; the typewriter notices it after its cycle of about 6 s.
        rig.typeKeys("x");
        if (!rig.pumpUntil([&] { return rig.wire.tail().ends_with("x"); }, 10000))
            Fail("the key did not wake the screen");
        if (!vektnc->running()) Fail("vektnc ended");
    }
    std::printf("vektnc, %d rounds of %d s shown and %d s blanked, all threads:\n", rounds, seconds,
                seconds);
    shown.print("screen shown");
    blanked.print("screen blanked");
    std::printf("  blanked target: at most 0.1 %% of a core -> %s\n",
                100.0 * blanked.cpuSeconds / blanked.seconds <= 0.1 ? "met" : "MISSED");
}
