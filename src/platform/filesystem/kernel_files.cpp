// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/filesystem/kernel_files.h"

#include <cstdio>
#include <memory>

namespace vektnc {

namespace {
// Reads a file block by block until a read returns nothing, because files under /proc give a
// length of zero beforehand; the stream closes itself on every way out.
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

std::string ReadKernelFile(const std::string& path) {
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "re"));
    std::string text;
    if (!file) return text;
    char block[4096];
    while (const std::size_t got = std::fread(block, 1, sizeof block, file.get()))
        text.append(block, got);
    return text;
}

} // namespace vektnc
