#pragma once
// What the callbook benchmarks share: a temporary folder with a synthetic ULS set, the samapi
// program of this build, and running it to its end with its resource figures.

#include "uls_synthetic.h"
#include "whole_program.h"

#include <spawn.h>
#include <sys/resource.h>

namespace vektnc::bench {

inline std::string SamapiProgram() {
    return SAMAPI_PROGRAM;
}

// A temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "samapi-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
        path_ = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct Finished {
    int status = -1;
    double seconds = 0;
    long peakResidentKb = 0; // ru_maxrss of the process
};

// Runs a program to its end, its output passed through.
inline Finished RunToEnd(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        Fail("cannot start " + argv[0]);
    Finished finished;
    rusage usage{};
    if (wait4(pid, &finished.status, 0, &usage) != pid) Fail("wait4");
    finished.seconds = Seconds(Clock::now() - start);
    finished.peakResidentKb = usage.ru_maxrss;
    return finished;
}

// The licences to generate: the first argument, else about the size of the real amateur set.
inline std::size_t LicenceCount(int argc, char** argv) {
    return argc > 1 ? static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10)) : 1500000;
}

inline UlsSet MakeUlsSet(const std::string& folder, std::size_t licences) {
    const auto start = Clock::now();
    UlsSet set = WriteSyntheticUls(folder, licences);
    std::uint64_t bytes = 0;
    for (const char* name : {"/HD.dat", "/AM.dat", "/EN.dat"})
        bytes += std::filesystem::file_size(folder + name);
    set.bytes = bytes;
    std::printf("synthetic ULS set: %zu licences (%zu active), %.0f MB, made in %.1f s\n",
                set.licences, set.activeCallsigns.size(), static_cast<double>(bytes) / 1e6,
                Seconds(Clock::now() - start));
    return set;
}

inline Finished ImportInto(const std::string& folder, const std::string& db) {
    Finished finished = RunToEnd({SamapiProgram(), "import", folder, "--db", db});
    if (finished.status != 0) Fail("samapi import failed");
    return finished;
}

} // namespace vektnc::bench
