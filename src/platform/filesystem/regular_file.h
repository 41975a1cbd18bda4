// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every file of the station folder, and every small file the serial ports read (the ports file,
// another program's lock file), is opened here: without waiting (a FIFO or a device in a file's
// place would hold the open, or its first read, until something came along), never as the
// controlling terminal, and only when it is a regular file. A symbolic link to a regular file is
// one.

#include <cerrno>
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace vektnc {

// The error a file that is there but is not a regular file (nor a directory) opens with.
inline constexpr int NotRegularFileError = ENXIO;

// The descriptor of the regular file at `path`, opened with `flags` (O_CLOEXEC and O_NOCTTY
// added, O_CREAT creating it with `mode`) and reading and writing as a regular file does; the
// caller owns it. -1 with errno set when it cannot be opened: EISDIR for a directory,
// NotRegularFileError for anything else that is not a regular file (a FIFO, a socket, a device).
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// 0 with the first `limit` bytes of the regular file at `path` in `text`; else the error number
// of the open (as OpenRegularFile sets it) or of the read, with what was read before it.
int ReadRegularFile(const std::string& path, std::size_t limit, std::string& text);

} // namespace vektnc
