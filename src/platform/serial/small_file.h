#pragma once
// A small text file read whole, only when it is a regular file: nothing put in its place (a
// FIFO above all, in a folder that anyone may write) can hold the open or the read.

#include <cstddef>
#include <string>

namespace vektnc {

// 0 with the file's first `limit` bytes in `text`; else the error number: EISDIR for a
// directory, ENXIO for anything else that is not a regular file.
int ReadSmallFile(const std::string& path, std::size_t limit, std::string& text);

} // namespace vektnc
