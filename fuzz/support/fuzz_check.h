// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the fuzz targets share: a failed oracle aborts with its reason (libFuzzer then keeps the
// input), a scratch directory made current once per process, files written and read whole, and
// the DOS text lines of a file as the readers must see them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vektnc::fuzz {

// Aborts with the reason and its details (libFuzzer keeps the input).
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

} // namespace vektnc::fuzz

// An oracle: when `ok` is false, fails with the rest of the arguments, which are worked out only
// then.
#define FUZZ_CHECK(ok, ...)                                                                        \
    do {                                                                                           \
        if (!(ok)) ::vektnc::fuzz::Fail(__VA_ARGS__);                                              \
    } while (false)

namespace vektnc::fuzz {

// The input as bytes.
inline std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A directory of this process's own (under $VEKTNC_FUZZ_SCRATCH, else in memory where /dev/shm
// exists) made current on the first call, emptied on every call, so that each input starts in
// an empty directory. Corpus and artifact paths given to a target must therefore be absolute.
// The support's LLVMFuzzerInitialize makes the first call for every target.
void EnterEmptyScratchDirectory();

void WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& name);

// The lines of a DOS text file: CR ends a line and one LF after it belongs to it, an LF alone
// ends a line, Ctrl-Z ends the file, and a last line without an ending still counts when it has
// characters. Each line is cut to `limit`.
std::vector<std::string> DosLines(std::string_view file, std::size_t limit);

// The same lines, each ended by CR LF: the file as a writer of DOS text gives it back.
std::string JoinDosLines(const std::vector<std::string>& lines);

// Printable form of bytes for a failure report.
std::string Escaped(std::string_view bytes);

} // namespace vektnc::fuzz

// libFuzzer's entry points: the support's start in the scratch directory, each target's input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
