// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Fixed answers for the system status screen's probes; the processor is counted, so that a
// test can tell how often it was probed.

#include "platform/probes/system_probes.h"

#include <map>
#include <string>

namespace vektnc {

class FakeSystemProbes : public SystemProbes {
public:
    KernelVersion kernel{6, 1};
    std::int64_t memory = 1234567;
    std::int64_t disk = 98765432;
    ProcessorFacts facts{ProcessorFamily::X86, 3};
    bool playback = true;
    std::map<std::string, std::string> variables;
    int processorProbes = 0;

    KernelVersion kernelVersion() override { return kernel; }
    std::int64_t freeMemory() override { return memory; }
    std::int64_t freeDiskSpace() override { return disk; }
    ProcessorFacts processor() override {
        ++processorProbes;
        return facts;
    }
    bool playbackDevice() override { return playback; }
    std::optional<std::string> environment(const char* name) override {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    }
};

} // namespace vektnc
