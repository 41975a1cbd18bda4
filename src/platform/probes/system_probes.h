// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the system status screen reads of the machine and the system (interface), so that a
// test can give fixed values.

#include <cstdint>
#include <optional>
#include <string>

namespace vektnc {

struct KernelVersion {
    int major = 0, minor = 0;
};

// The processor as far as a program at user level can tell it.
enum class ProcessorFamily { X86, Other };

struct ProcessorFacts {
    ProcessorFamily family = ProcessorFamily::Other;
    // The x87 coprocessor test's answer: 0 none, 1 8087, 2 80287, 3 80387.
    int coprocessor = 0;
};

class SystemProbes {
public:
    virtual ~SystemProbes() = default;
    virtual KernelVersion kernelVersion() = 0;
    // Bytes the program can still allocate.
    virtual std::int64_t freeMemory() = 0;
    // Bytes free for the program's files in the current directory; -1 when unknown.
    virtual std::int64_t freeDiskSpace() = 0;
    virtual ProcessorFacts processor() = 0;
    // The audio back end has a playback device.
    virtual bool playbackDevice() = 0;
    virtual std::optional<std::string> environment(const char* name) = 0;
};

} // namespace vektnc
