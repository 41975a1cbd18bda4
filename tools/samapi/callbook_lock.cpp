// SPDX-License-Identifier: GPL-2.0-or-later
#include "callbook_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace vektnc::samapi {

namespace {

// Two bytes of one lock file serve as two independent locks: holding the writer's byte does not
// keep lookups from sharing the swap byte.
constexpr off_t WriterByte = 0;
constexpr off_t SwapByte = 1;

} // namespace

CallbookLock::CallbookLock(const std::string& callbook) : path_(callbook + ".lock") {
    fd_ = Descriptor(
        open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd_) error_ = path_ + ": " + std::strerror(errno);
}

bool CallbookLock::lock(short type, off_t byte, bool wait) {
    if (!fd_) return true;
    // Zeroed because the F_OFD_ commands require l_pid to be 0.
    struct flock region {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = byte;
    region.l_len = 1;
    for (;;) {
        // These locks belong to the open file description, not to the process, so two separate
        // opens conflict even within one program.
        if (fcntl(fd_.get(), wait ? F_OFD_SETLKW : F_OFD_SETLK, &region) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool CallbookLock::tryToWrite() {
    return lock(F_WRLCK, WriterByte, false);
}

bool CallbookLock::waitToWrite() {
    if (lock(F_WRLCK, WriterByte, true)) return true;
    error_ = path_ + ": " + std::strerror(errno);
    return false;
}

void CallbookLock::holdSwap(bool exclusive) {
    lock(exclusive ? F_WRLCK : F_RDLCK, SwapByte, true);
}

void CallbookLock::releaseSwap() {
    lock(F_UNLCK, SwapByte, false);
}

void LookupLock::enter() {
    const std::lock_guard guard(mutex_);
    // The threads share one lock, which does not count its holders: if each released it, the first
    // to leave would drop it for those still inside.
    if (inside_++ == 0) lock_.holdSwap(false);
}

void LookupLock::leave() {
    const std::lock_guard guard(mutex_);
    if (--inside_ == 0) lock_.releaseSwap();
}

} // namespace vektnc::samapi
