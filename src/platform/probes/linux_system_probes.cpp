// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/probes/linux_system_probes.h"

#include "platform/filesystem/kernel_files.h"
#include "platform/probes/x87_probe.h"
#include "platform/sound/alsa_speaker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace vektnc {

namespace {
// A number of bytes as a control file writes it; -1 for "max", an empty or a foreign text.
std::int64_t parseBytes(const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || value < 0) return -1;
    return value;
}

// What the memory controller of the program's cgroup (version 2) still allows; -1 without a
// limit.
std::int64_t cgroupHeadroom() {
    const std::string self = ReadKernelFile("/proc/self/cgroup");
    const std::size_t at = self.find("0::");
    if (at == std::string::npos) return -1;
    std::string path = self.substr(at + 3);
    path = path.substr(0, path.find('\n'));
    const std::string dir = "/sys/fs/cgroup" + path;
    const std::int64_t limit = parseBytes(ReadKernelFile(dir + "/memory.max"));
    const std::int64_t used = parseBytes(ReadKernelFile(dir + "/memory.current"));
    if (limit < 0 || used < 0) return -1;
    return std::max<std::int64_t>(0, limit - used);
}

// What the address-space limit still allows; -1 without a limit.
std::int64_t addressSpaceHeadroom() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    const long pages = std::strtol(ReadKernelFile("/proc/self/statm").c_str(), nullptr, 10);
    const std::int64_t used = static_cast<std::int64_t>(pages) * sysconf(_SC_PAGESIZE);
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(limit.rlim_cur) - used);
}
} // namespace

KernelVersion ParseKernelRelease(const char* release) {
    KernelVersion version;
    if (std::sscanf(release, "%d.%d", &version.major, &version.minor) != 2) return {};
    return version;
}

std::int64_t ParseMemAvailable(const std::string& meminfo) {
    const std::size_t at = meminfo.find("MemAvailable:");
    if (at == std::string::npos) return -1;
    long long kib = -1;
    if (std::sscanf(meminfo.c_str() + at, "MemAvailable: %lld kB", &kib) != 1) return -1;
    return kib * 1024;
}

KernelVersion LinuxSystemProbes::kernelVersion() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return ParseKernelRelease(names.release);
}

// The least of what the kernel could give without swapping and what the cgroup and the
// address-space limit leave to this program.
std::int64_t LinuxSystemProbes::freeMemory() {
    std::int64_t available = ParseMemAvailable(ReadKernelFile("/proc/meminfo"));
    if (available < 0) {
        available = static_cast<std::int64_t>(sysconf(_SC_AVPHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    }
    for (std::int64_t headroom : {cgroupHeadroom(), addressSpaceHeadroom()}) {
        if (headroom >= 0) available = std::min(available, headroom);
    }
    return available;
}

std::int64_t LinuxSystemProbes::freeDiskSpace() {
    struct statvfs fs {};
    if (statvfs(".", &fs) != 0) return -1;
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

ProcessorFacts LinuxSystemProbes::processor() {
#if defined(__i386__) || defined(__x86_64__)
    return {ProcessorFamily::X86, X87Coprocessor()};
#else
    return {ProcessorFamily::Other, 0};
#endif
}

bool LinuxSystemProbes::playbackDevice() {
    return PlaybackDeviceAvailable(speaker_);
}

std::optional<std::string> LinuxSystemProbes::environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

} // namespace vektnc
