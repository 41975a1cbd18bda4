// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vektnc::fuzz {

// Ends the process by signal, so nothing after a failed check runs: no destructors and no exit
// handlers, which leaves the scratch directory on disk.
void Fail(std::string_view what, std::string_view detail) {
    // The precision is needed because a string_view need not end in a zero. A zero byte inside the
    // text still cuts the print short, so raw bytes must go through Escaped to show whole.
    std::fprintf(stderr, "\nFUZZ ORACLE FAILED: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    if (!detail.empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
    }
    std::abort();
}

namespace {
namespace fs = std::filesystem;
// At namespace scope because an atexit handler can capture nothing. The static inside the function
// below would not do: it is finished after the handler is registered, so it is destroyed before
// the handler runs.
fs::path scratchPath;
} // namespace

void EnterEmptyScratchDirectory() {
    static const fs::path scratch = [] {
        // scripts/fuzz names a folder it removes afterwards, also after a run that crashed.
        const char* chosen = std::getenv("VEKTNC_FUZZ_SCRATCH");
        // A variable set to the empty string counts as unset.
        const fs::path base = chosen && *chosen              ? fs::path(chosen)
                              : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                             : fs::temp_directory_path();
        std::string pattern = (base / "vektnc-fuzz-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so afterwards the pattern holds
        // the real path.
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory", pattern);
        scratchPath = pattern;
        fs::current_path(scratchPath);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratchPath, ignored);
        });
        return scratchPath;
    }();
    // Only the contents go. The directory itself stays, as it is the process's current one.
    for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
}

void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, since a stream that did not open ignores the write and
    // stays failed.
    FUZZ_CHECK(static_cast<bool>(out), "cannot write a scratch file", name);
}

// A missing file and an empty one both give an empty string.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// For example "ab", CR, LF, LF, "cd", Ctrl-Z, "ef" gives "ab", an empty line and "cd".
std::vector<std::string> DosLines(std::string_view file, std::size_t limit) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false; // characters since the last line ending
    for (std::size_t i = 0; i < file.size() && file[i] != 26; ++i) {
        const char c = file[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line.substr(0, limit));
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') ++i;
        } else {
            // The line is collected whole and cut when it ends, so characters past the limit are
            // dropped and do not start a new line.
            line.push_back(c);
            open = true;
        }
    }
    if (open) lines.push_back(line.substr(0, limit));
    return lines;
}

std::string JoinDosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string Escaped(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped as well, as \x5C, so that a \x in the report can only stand for
        // an escaped byte.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

} // namespace vektnc::fuzz

// Every target that uses this support starts in its scratch directory, before libFuzzer reads
// the corpus.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vektnc::fuzz::EnterEmptyScratchDirectory();
    return 0;
}
