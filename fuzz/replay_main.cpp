// SPDX-License-Identifier: GPL-2.0-or-later
// A plain driver for a fuzz target, without libFuzzer: feeds every file named, or every file in
// a folder named, to LLVMFuzzerTestOneInput once, in name order. The seed corpora replay
// through it as tests, with any compiler and under an emulator. A failed oracle aborts, so the
// last "replaying" line names the input that broke it.
//
//   <target>_replay FILE-OR-FOLDER...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

struct Input {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

bool readInput(const fs::path& path, std::vector<Input>& inputs) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    inputs.push_back({path.string(), std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                                               std::istreambuf_iterator<char>())});
    return !file.bad();
}

// The files named, each folder's regular files in name order; false when one cannot be read.
bool collect(int argc, char** argv, std::vector<Input>& inputs) {
    for (int i = 1; i < argc; ++i) {
        const fs::path named = argv[i];
        std::error_code error;
        if (!fs::is_directory(named, error)) {
            if (!readInput(named, inputs)) {
                std::fprintf(stderr, "replay: cannot read %s\n", argv[i]);
                return false;
            }
            continue;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(named, error)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        if (error) {
            std::fprintf(stderr, "replay: cannot list %s: %s\n", argv[i], error.message().c_str());
            return false;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            if (!readInput(file, inputs)) {
                std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    // Read before the target starts: its set-up may change the current folder.
    std::vector<Input> inputs;
    if (!collect(argc, argv, inputs)) return 1;
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const Input& input : inputs) {
        std::printf("replaying %s (%zu bytes)\n", input.name.c_str(), input.bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(input.bytes.data(), input.bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
