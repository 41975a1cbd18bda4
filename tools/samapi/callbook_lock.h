// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The callbook's lock file, <callbook>.lock, beside it. It holds two locks (open-file-description
// locks, so that every thread's and process's opening of it counts on its own):
// - the writer's: one import or update at a time writes the callbook, held for the whole run;
// - the swap: every lookup holds it shared, an import exclusively while it puts its new file in
//   the old one's place and removes the old file's write-ahead log and its index. A lookup then
//   never opens the new file while those of the old are there to be mistaken for its own.

#include "descriptor.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace vektnc::samapi {

class CallbookLock {
public:
    // Opens (making it when needed) the lock file of the callbook at `callbook`; an unusable
    // lock (error() tells why) holds nothing and waits for nothing.
    explicit CallbookLock(const std::string& callbook);

    bool usable() const { return static_cast<bool>(fd_); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // The writer's lock: taken at once when free (true), else false; wait for it with
    // waitToWrite().
    bool tryToWrite();
    bool waitToWrite();
    // The swap, shared (a lookup) or exclusive (an import's rename); waits for it.
    void holdSwap(bool exclusive);
    void releaseSwap();

private:
    bool lock(short type, off_t byte, bool wait);

    std::string path_;
    std::string error_;
    Descriptor fd_;
};

// The swap lock as the lookups of one process share it: one opening of the lock file, held
// shared while any of them is in a lookup.
class LookupLock {
public:
    explicit LookupLock(const std::string& callbook) : lock_(callbook) {}

    void enter();
    void leave();

private:
    std::mutex mutex_;
    std::size_t inside_ = 0;
    CallbookLock lock_;
};

} // namespace vektnc::samapi
