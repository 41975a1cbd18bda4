// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A text file that takes whole lines and writes them in batches: each write() keeps one line
// (or any piece that must stay whole) in memory, flush() sends all kept lines in one write.
// A line reaches the file whole or not at all: when the disk is full part way through a batch,
// the file is cut back to the end of the last line that went whole, the rest of the batch is
// dropped, and error() tells why.

#include "platform/filesystem/file_identity.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vektnc {

class LineFile {
public:
    enum class Mode { Create, Append };

    LineFile() = default;
    // Not open (error() set) when the file cannot be created or opened.
    static LineFile open(std::string_view name, Mode mode);
    // Writes to a descriptor that stays the caller's (standard output), from where it stands:
    // never closed here, and cut back only where it is a regular file.
    static LineFile onDescriptor(int fd);
    LineFile(LineFile&& other) noexcept;
    LineFile& operator=(LineFile&& other) noexcept;
    // Writes what is kept, then closes.
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }
    // The file's name as it was opened (its existing spelling), kept after it is closed.
    const std::string& name() const { return path_; }
    // A file removed or replaced under the program is opened again under its name, appending,
    // before a flush writes to it, so that no line goes where no name reaches it: what it
    // found there since this was last asked (Same when nothing).
    FileAtName takeReopened() { return std::exchange(reopened_, FileAtName::Same); }
    // Kept lines beyond which a write flushes at once.
    static constexpr std::size_t MaxPendingBytes = 16 * 1024;

    // Keeps `bytes` for the next flush, to be written whole (at once when MaxPendingBytes are
    // kept); false on a closed file or a failed flush.
    bool write(std::string_view bytes);
    bool hasPending() const { return !pending_.empty(); }
    // Writes every kept line; false (and error() set) when not all of them could go, or when a
    // file removed or replaced cannot be opened again.
    bool flush();
    // Flushes and closes; false when something could not be written or closed.
    bool close();

private:
    // The file of the name open in place of one removed or replaced; false when it cannot be.
    bool followName();

    int fd_ = -1;
    bool owned_ = true; // closed by close()
    int error_ = 0;
    std::string path_;
    FileAtName reopened_ = FileAtName::Same;
    long long size_ = 0;            // the file's length after the last whole line written
    std::string pending_;           // kept lines, one after the other
    std::vector<std::size_t> ends_; // where each kept line ends in pending_
};

} // namespace vektnc
