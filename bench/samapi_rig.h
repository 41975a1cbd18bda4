// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the callbook benchmarks share: a temporary folder with a synthetic ULS set, the samapi
// program of this build, and running it to its end with its resource figures.

#include "uls_synthetic.h"
#include "whole_program.h"

#include <spawn.h>
#include <zip.h>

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
    long peakResidentKb = 0; // the process's own VmHWM
};

// Runs a program to its end, its output passed through, or its standard output sent to
// `output` when given (/dev/null). The peak memory is sampled from /proc while it runs: the
// kernel's figure at the end (ru_maxrss) starts from the peak of the program that started it,
// which here holds a whole synthetic set.
inline Finished RunToEnd(const std::vector<std::string>& argv, const char* output = nullptr) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) Fail("cannot start " + argv[0]);
    Finished finished;
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    for (;;) {
        finished.peakResidentKb =
            std::max(finished.peakResidentKb, StatusField(ReadWholeFile(status), "VmHWM"));
        const pid_t ended = waitpid(pid, &finished.status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0) Fail("waitpid");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    finished.seconds = Seconds(Clock::now() - start);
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

// Imports a folder or a zip file.
inline Finished ImportInto(const std::string& from, const std::string& db) {
    Finished finished = RunToEnd({SamapiProgram(), "import", from, "--db", db});
    if (finished.status != 0) Fail("samapi import failed");
    return finished;
}

// The three files of `folder` deflated into a zip file as the FCC publishes its sets.
inline void ZipUls(const std::string& folder, const std::string& zipPath) {
    int code = 0;
    zip_t* zip = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr) Fail("cannot make " + zipPath);
    for (const char* name : {"HD.dat", "AM.dat", "EN.dat"}) {
        zip_source_t* source = zip_source_file(zip, (folder + "/" + name).c_str(), 0, -1);
        if (source == nullptr || zip_file_add(zip, name, source, 0) < 0)
            Fail(std::string("cannot add ") + name + ": " + zip_strerror(zip));
    }
    if (zip_close(zip) != 0) Fail("cannot write " + zipPath);
}

} // namespace vektnc::bench
