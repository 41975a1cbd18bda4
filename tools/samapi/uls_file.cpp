// SPDX-License-Identifier: GPL-2.0-or-later
#include "uls_file.h"

namespace vektnc::samapi {

// Cuts a byte source into numbered lines while a second thread fills a ring of blocks. next()
// searches the current block for a newline and, finding none, calls fill(), which waits for the
// following block and puts the unread tail in front of it, so a line stays contiguous across
// blocks. The mutex guards only the counters and stop_; read_ and taken_ decide which thread may
// touch a block's contents. The range starts empty, so the first fill() takes block 0.
UlsFile::UlsFile(std::unique_ptr<ByteSource> source, std::string name)
    : source_(std::move(source)), name_(std::move(name)), bytes_(blocks_[0].bytes.get()),
      begin_(Room), end_(Room), reader_([this] { readAhead(); }) {}

UlsFile::~UlsFile() {
    {
        // Set under the lock, or the reader could miss the wake-up between testing stop_ and going
        // to sleep.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

void UlsFile::readBlock(Block& block) {
    block.size = 0;
    block.last = false;
    block.error.clear();
    while (block.size < BlockSize && !block.last) {
        std::size_t got = 0;
        const bool read = source_->read(block.bytes.get() + Room + block.size,
                                        BlockSize - block.size, got, block.error);
        block.size += got;
        block.last = !read || got == 0; // the end, or the reason in block.error
    }
}

void UlsFile::readAhead() {
    for (std::size_t number = 0;; ++number) {
        {
            // The block read from stays as it is, and the ones read ahead of it.
            std::unique_lock lock(mutex_);
            // Block 3 reuses the slot of block 0, so it waits until taken_ is 2, when block 1 is
            // being read from.
            changed_.wait(lock, [&] { return stop_ || number + 1 < taken_ + Blocks; });
            if (stop_) return;
        }
        Block& block = blocks_[number % Blocks];
        readBlock(block);
        {
            const std::lock_guard lock(mutex_);
            read_ = number + 1;
        }
        changed_.notify_all();
        if (block.last) return;
    }
}

bool UlsFile::fill() {
    if (eof_) return false;
    Block& next = blocks_[taken_ % Blocks];
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return read_ > taken_; });
    }
    // The tail must be copied before taken_ goes up, since the reader may then overwrite the old
    // block. With 100 bytes unread, they land at Room - 100, right before the new ones.
    const std::size_t unread = end_ - begin_;
    char* const start = next.bytes.get() + Room - unread;
    if (unread > 0) std::memmove(start, bytes_ + begin_, unread);
    {
        const std::lock_guard lock(mutex_);
        ++taken_; // the block before is free
    }
    changed_.notify_all();
    bytes_ = next.bytes.get();
    begin_ = Room - unread;
    end_ = Room + next.size;
    eof_ = next.last;
    error_ = next.error;
    return next.size > 0;
}

bool UlsFile::next(Line& line) {
    line = Line{};
    std::size_t scanned = begin_;
    for (;;) {
        const auto* newline =
            static_cast<const char*>(std::memchr(bytes_ + scanned, '\n', end_ - scanned));
        const bool atEnd = newline == nullptr && eof_;
        if (newline != nullptr || atEnd) {
            // A file ending in a newline yields no extra empty line, but an overlong last line
            // whose bytes were dropped is still reported.
            if (atEnd && begin_ == end_ && !line.tooLong) return false;
            const char* stop = newline != nullptr ? newline : bytes_ + end_;
            std::string_view text(bytes_ + begin_,
                                  static_cast<std::size_t>(stop - (bytes_ + begin_)));
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            if (text.size() > MaxLine) line.tooLong = true;
            if (!line.tooLong) line.text = text;
            line.number = ++number_;
            line.ended = newline != nullptr;
            begin_ = static_cast<std::size_t>(stop - bytes_) + (newline != nullptr);
            return true;
        }
        // Far too long for a record, even with a CR: drop what there is of it and look for its
        // end.
        if (end_ - begin_ > Room) {
            line.tooLong = true;
            begin_ = end_;
        }
        // fill() moves begin_, so the length is kept to resume the search at the new bytes.
        const std::size_t unread = end_ - begin_; // all of it looked at
        if (!fill() && !error_.empty()) return false;
        scanned = begin_ + unread;
    }
}

} // namespace vektnc::samapi
