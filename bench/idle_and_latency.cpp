// SPDX-License-Identifier: GPL-2.0-or-later
// What vektnc costs while nobody types and nothing arrives (CPU and wake-ups of all its
// threads), and how long a typed key takes from the user's terminal to the TNC's side of the
// line; beside both the same figures of picocom and minicom, plain pass-through terminals, and
// the peak resident memory of each. The last lines are the rows of the figures table (see
// scripts/bench).
//
//   bench_idle_and_latency [idle-seconds=10] [samples=200]

#include "whole_program.h"

using namespace vektnc;

using namespace bench;

namespace {
struct Idle {
    double cpuMs = 0;
    double wakeupsPerSecond = 0;
    double involuntaryPerSecond = 0;
};

struct Latency {
    double medianMs = 0;
    double p95Ms = 0;
    double maxMs = 0;
};

Idle idleFigures(const ProcessUsage& before, const ProcessUsage& after, int seconds) {
    return {(after.cpuSeconds - before.cpuSeconds) * 1e3,
            static_cast<double>(after.voluntary - before.voluntary) / seconds,
            static_cast<double>(after.involuntary - before.involuntary) / seconds};
}

// One key at a time, each after a pause in which the program has gone back to sleep; the
// milliseconds from writing the key to its arrival on the line.
double keyToWire(Rig& rig) {
    rig.pumpFor(20);
    const std::size_t had = rig.wire.tail().size();
    const auto start = Clock::now();
    rig.typeKeys("x");
    if (!rig.waitForWire(2000)) Fail("a typed key never reached the line");
    const double ms = Seconds(Clock::now() - start) * 1e3;
    if (rig.wire.tail().substr(had) != "x") Fail("the line got " + rig.wire.tail().substr(had));
    return ms;
}

Latency summary(const std::vector<double>& ms) {
    return {Median(ms), Percentile(ms, 95), *std::max_element(ms.begin(), ms.end())};
}

void printIdle(const char* who, const Idle& idle, int seconds) {
    std::printf("  %-8s %8.3f ms CPU in %d s  %7.2f wake-ups/s  (%.2f/s preempted)\n", who,
                idle.cpuMs, seconds, idle.wakeupsPerSecond, idle.involuntaryPerSecond);
}

void printLatency(const char* who, const Latency& latency) {
    std::printf("  %-8s median %6.3f ms   95th percentile %6.3f ms   worst %6.3f ms\n", who,
                latency.medianMs, latency.p95Ms, latency.maxMs);
}

// One program under measurement on its own rig.
struct Measured {
    std::string name;
    std::unique_ptr<Rig> rig;
    pid_t pid = -1;
    Idle idle;
    std::vector<double> ms;
};
} // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int samples = argc > 2 ? std::atoi(argv[2]) : 200;

    // The programs run side by side and are measured over the same time, so that the load of
    // the machine weighs on all alike.
    StationFolder station;
    std::vector<Measured> programs;
    programs.push_back({"vektnc", std::make_unique<Rig>(), -1, {}, {}});
    const std::unique_ptr<Child> vektnc = StartVektnc(*programs.back().rig, station);
    programs.back().pid = vektnc->pid();
    std::vector<std::unique_ptr<Peer>> peers;
    for (const Peer::Kind kind : Peer::installed()) {
        programs.push_back({Peer::nameOf(kind), std::make_unique<Rig>(), -1, {}, {}});
        peers.push_back(std::make_unique<Peer>(kind, *programs.back().rig, false));
        programs.back().pid = peers.back()->child().pid();
    }

    std::vector<ProcessUsage> before;
    for (const Measured& m : programs) before.push_back(UsageOf(m.pid));
    const auto idleEnd = Clock::now() + std::chrono::seconds(idleSeconds);
    while (Clock::now() < idleEnd) {
        for (Measured& m : programs) m.rig->pump(50 / static_cast<int>(programs.size()));
    }
    for (std::size_t i = 0; i < programs.size(); ++i)
        programs[i].idle = idleFigures(before[i], UsageOf(programs[i].pid), idleSeconds);

    for (int i = 0; i < samples; ++i) {
        // Taking turns in a rotating order, so that none always follows another's work.
        for (std::size_t k = 0; k < programs.size(); ++k) {
            Measured& m = programs[(k + static_cast<std::size_t>(i)) % programs.size()];
            m.ms.push_back(keyToWire(*m.rig));
        }
    }

    std::printf("Idle after the start, all threads, %d s:\n", idleSeconds);
    for (const Measured& m : programs) printIdle(m.name.c_str(), m.idle, idleSeconds);
    const Measured& ours = programs.front();
    std::printf("  vektnc target: at most 1 wake-up a second -> %s\n",
                ours.idle.wakeupsPerSecond <= 1.0 ? "met" : "MISSED");
    std::printf("Key to wire, %d single keys each, 20 ms apart, the programs taking turns:\n",
                samples);
    std::vector<Latency> latency;
    for (const Measured& m : programs) {
        latency.push_back(summary(m.ms));
        printLatency(m.name.c_str(), latency.back());
    }
    const double ratio = latency[0].medianMs / latency[1].medianMs;
    std::printf("  vektnc / picocom: median %.2fx, 95th percentile %.2fx (target: median within "
                "1.10x) -> %s\n",
                ratio, latency[0].p95Ms / latency[1].p95Ms, ratio <= 1.1 ? "met" : "MISSED");
    std::vector<long> peakKb;
    std::printf("Peak resident memory (VmHWM) after idling and typing:");
    for (const Measured& m : programs) {
        peakKb.push_back(UsageOf(m.pid).peakResidentKb);
        std::printf(" %s %ld kB", m.name.c_str(), peakKb.back());
    }
    std::printf("\n");

    std::vector<std::string> idle, keys, memory;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i >= programs.size()) {
            for (auto* row : {&idle, &keys, &memory}) row->push_back("not installed");
            continue;
        }
        idle.push_back(Format("%.2f /s (%.1f ms CPU in %d s)", programs[i].idle.wakeupsPerSecond,
                              programs[i].idle.cpuMs, idleSeconds));
        keys.push_back(Format("%.3f ms (95th pct. %.3f)", latency[i].medianMs, latency[i].p95Ms));
        memory.push_back(Format("%ld kB", peakKb[i]));
    }
    TableRow("Idle: wake-ups", idle);
    TableRow("Key to wire: median", keys);
    TableRow("Peak RSS (VmHWM) idle and typing", memory);
}
