// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The system status screen's probes on Linux: uname, the memory the kernel and the program's
// limits leave, statvfs, the x87 test, the speaker's playback device, the environment.

#include "platform/probes/system_probes.h"
#include "platform/sound/speaker.h"

namespace vektnc {

class LinuxSystemProbes : public SystemProbes {
public:
    // `speaker` is the one the program sounds through.
    explicit LinuxSystemProbes(const Speaker& speaker) : speaker_(speaker) {}
    KernelVersion kernelVersion() override;
    std::int64_t freeMemory() override;
    std::int64_t freeDiskSpace() override;
    ProcessorFacts processor() override;
    bool playbackDevice() override;
    std::optional<std::string> environment(const char* name) override;

private:
    const Speaker& speaker_;
};

// The kernel release's leading "major.minor" ("6.1.0-18-amd64" gives 6.1); 0.0 when it has none.
KernelVersion ParseKernelRelease(const char* release);
// MemAvailable of /proc/meminfo's text, in bytes; -1 when it is not there.
std::int64_t ParseMemAvailable(const std::string& meminfo);

} // namespace vektnc
