#pragma once
// A text file that takes whole lines and writes them in batches: each write() keeps one line
// (or any piece that must stay whole) in memory, flush() sends all kept lines in one write.
// A line reaches the file whole or not at all: when the disk is full part way through a batch,
// the file is cut back to the end of the last line that went whole, the rest of the batch is
// dropped, and error() tells why.

#include <cstddef>
#include <string>
#include <string_view>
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
    // Kept lines beyond which a write flushes at once.
    static constexpr std::size_t MaxPendingBytes = 16 * 1024;

    // Keeps `bytes` for the next flush, to be written whole (at once when MaxPendingBytes are
    // kept); false on a closed file or a failed flush.
    bool write(std::string_view bytes);
    bool hasPending() const { return !pending_.empty(); }
    // Writes every kept line; false (and error() set) when not all of them could go.
    bool flush();
    // Flushes and closes; false when something could not be written or closed.
    bool close();

private:
    int fd_ = -1;
    bool owned_ = true; // closed by close()
    int error_ = 0;
    long long size_ = 0;            // the file's length after the last whole line written
    std::string pending_;           // kept lines, one after the other
    std::vector<std::size_t> ends_; // where each kept line ends in pending_
};

} // namespace vektnc
