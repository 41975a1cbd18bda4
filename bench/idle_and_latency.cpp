// What vektnc costs while nobody types and nothing arrives (CPU and wake-ups of all its
// threads), and how long a typed key takes from the user's terminal to the TNC's side of the
// line; beside both the same figures of picocom, a plain pass-through terminal.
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

Idle IdleFigures(const ProcessUsage& before, const ProcessUsage& after, int seconds) {
    return {(after.cpuSeconds - before.cpuSeconds) * 1e3,
            static_cast<double>(after.voluntary - before.voluntary) / seconds,
            static_cast<double>(after.involuntary - before.involuntary) / seconds};
}

// One key at a time, each after a pause in which the program has gone back to sleep; the
// milliseconds from writing the key to its arrival on the line.
double KeyToWire(Rig& rig) {
    rig.pumpFor(20);
    const std::size_t had = rig.wire.tail().size();
    const auto start = Clock::now();
    rig.typeKeys("x");
    if (!rig.waitForWire(2000)) Fail("a typed key never reached the line");
    const double ms = Seconds(Clock::now() - start) * 1e3;
    if (rig.wire.tail().substr(had) != "x") Fail("the line got " + rig.wire.tail().substr(had));
    return ms;
}

Latency Summary(const std::vector<double>& ms) {
    return {Median(ms), Percentile(ms, 95), *std::max_element(ms.begin(), ms.end())};
}

void PrintIdle(const char* who, const Idle& idle, int seconds) {
    std::printf("  %-8s %8.3f ms CPU in %d s  %7.2f wake-ups/s  (%.2f/s preempted)\n", who,
                idle.cpuMs, seconds, idle.wakeupsPerSecond, idle.involuntaryPerSecond);
}

void PrintLatency(const char* who, const Latency& latency) {
    std::printf("  %-8s median %6.3f ms   95th percentile %6.3f ms   worst %6.3f ms\n", who,
                latency.medianMs, latency.p95Ms, latency.maxMs);
}
} // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int samples = argc > 2 ? std::atoi(argv[2]) : 200;

    // Both programs run side by side and are measured over the same time, so that the load of
    // the machine weighs on both alike.
    StationFolder station;
    Rig ourRig, theirRig;
    const std::unique_ptr<Child> vektnc = StartVektnc(ourRig, station);
    const std::unique_ptr<Child> picocom = StartPicocom(theirRig);

    const ProcessUsage ourBefore = UsageOf(vektnc->pid());
    const ProcessUsage theirBefore = UsageOf(picocom->pid());
    const auto idleEnd = Clock::now() + std::chrono::seconds(idleSeconds);
    while (Clock::now() < idleEnd) {
        ourRig.pump(50);
        theirRig.pump(50);
    }
    const Idle ourIdle = IdleFigures(ourBefore, UsageOf(vektnc->pid()), idleSeconds);
    const Idle theirIdle = IdleFigures(theirBefore, UsageOf(picocom->pid()), idleSeconds);

    std::vector<double> ourMs, theirMs;
    for (int i = 0; i < samples; ++i) {
        // Alternating which goes first, so that neither always follows the other's work.
        if (i % 2 == 0) {
            ourMs.push_back(KeyToWire(ourRig));
            theirMs.push_back(KeyToWire(theirRig));
        } else {
            theirMs.push_back(KeyToWire(theirRig));
            ourMs.push_back(KeyToWire(ourRig));
        }
    }
    const Latency ours = Summary(ourMs);
    const Latency theirs = Summary(theirMs);

    std::printf("Idle after the title, all threads, %d s:\n", idleSeconds);
    PrintIdle("vektnc", ourIdle, idleSeconds);
    PrintIdle("picocom", theirIdle, idleSeconds);
    std::printf("  vektnc target: at most 1 wake-up a second -> %s\n",
                ourIdle.wakeupsPerSecond <= 1.0 ? "met" : "MISSED");
    std::printf("Key to wire, %d single keys each, 20 ms apart, the two programs taking turns:\n",
                samples);
    PrintLatency("vektnc", ours);
    PrintLatency("picocom", theirs);
    const double ratio = ours.medianMs / theirs.medianMs;
    std::printf("  vektnc / picocom: median %.2fx, 95th percentile %.2fx (target: median within "
                "1.10x) -> %s\n",
                ratio, ours.p95Ms / theirs.p95Ms, ratio <= 1.1 ? "met" : "MISSED");
}
