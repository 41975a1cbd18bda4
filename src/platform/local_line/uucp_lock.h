// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// UUCP lock files, as cu, ser2net and other serial programs keep them: a file LCK..<device>
// in the lock folder holding the holder's PID in ten characters and a newline. A file whose
// process has ended is stale and no lock; it is removed when the lock is taken.

#include <optional>
#include <string>

namespace vektnc {

inline constexpr const char* DefaultLockDirectory = "/run/lock";

// The lock file of a device in `directory`: its path without "/dev/", each "/" made "_"
// (/dev/ttyUSB0 gives LCK..ttyUSB0, /dev/pts/3 LCK..pts_3).
std::string UucpLockFile(const std::string& directory, const std::string& devicePath);

// A live process that holds a lock file (this one too); pid 0 when the file names none that
// can be read, and is taken for a lock all the same.
struct UucpHolder {
    int pid = 0;
    std::string file;
};

// The holder of the device's lock file, if the file is there and not stale.
std::optional<UucpHolder> UucpLockHolder(const std::string& directory,
                                         const std::string& devicePath);

// This process's lock on a device, removed when the object goes.
class UucpLock {
public:
    // None, with `holder` set, when a live process holds the device's lock; a stale file is
    // replaced. Where no file can be made (the folder cannot be written, or is not there) the
    // lock is had without one: other programs then see no lock, as before.
    static std::optional<UucpLock> take(const std::string& directory, const std::string& devicePath,
                                        UucpHolder* holder);
    UucpLock(UucpLock&& other) noexcept;
    UucpLock& operator=(UucpLock&& other) noexcept;
    ~UucpLock();
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // The file made; empty when none could be.
    const std::string& file() const { return file_; }

private:
    explicit UucpLock(std::string file) : file_(std::move(file)) {}
    void release();
    std::string file_;
};

} // namespace vektnc
