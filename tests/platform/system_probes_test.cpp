// SPDX-License-Identifier: GPL-2.0-or-later
// The status screen's probes on this machine, and the parsing of what the kernel tells.

#include "fake_clock.h"
#include "platform/probes/linux_system_probes.h"
#include "platform/probes/x87_probe.h"
#include "platform/sound/silent_speaker.h"
#include "scoped_environment.h"

#include <gtest/gtest.h>

namespace vektnc {

TEST(SystemProbes, KernelReleaseGivesMajorAndMinor) {
    EXPECT_EQ(ParseKernelRelease("6.1.0-18-amd64").major, 6);
    EXPECT_EQ(ParseKernelRelease("6.1.0-18-amd64").minor, 1);
    EXPECT_EQ(ParseKernelRelease("5.15.0-rpi").minor, 15);
    // Text with no number to read gives major 0 instead of an error, so a caller can take 0 as an
    // unknown kernel.
    EXPECT_EQ(ParseKernelRelease("weird").major, 0);
}

TEST(SystemProbes, MemAvailableInBytes) {
    // The 2048 kB come back as 2097152 bytes. MemFree stands earlier with 20 kB and must not be
    // taken for the figure wanted.
    EXPECT_EQ(ParseMemAvailable("MemTotal: 100 kB\nMemFree: 20 kB\nMemAvailable:    2048 kB\n"),
              2048 * 1024);
    // A missing line gives -1, since 0 would be a possible amount of memory.
    EXPECT_EQ(ParseMemAvailable("MemTotal: 100 kB\n"), -1);
}

// The figures depend on the host, so only lower bounds are checked here.
TEST(SystemProbes, ThisMachineAnswers) {
    FakeClock clock;
    SilentSpeaker speaker(clock);
    LinuxSystemProbes probes(speaker);
    EXPECT_GE(probes.kernelVersion().major, 3);
    EXPECT_GT(probes.freeMemory(), 0);
    EXPECT_GT(probes.freeDiskSpace(), 0);
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_EQ(probes.processor().family, ProcessorFamily::X86);
    EXPECT_EQ(X87Coprocessor(), 3) << "every x87 since the 80387 has affine infinity";
    EXPECT_EQ(X87Coprocessor(), 3) << "and the test leaves the coprocessor as it found it";
#endif
    ScopedEnvironment environment;
    environment.set("VEKTNC_PROBE_TEST", "A220 I5");
    EXPECT_EQ(probes.environment("VEKTNC_PROBE_TEST"), "A220 I5");
    // An unset variable is nullopt, which keeps it apart from one set to an empty string.
    EXPECT_EQ(probes.environment("VEKTNC_PROBE_UNSET"), std::nullopt);
}

} // namespace vektnc
