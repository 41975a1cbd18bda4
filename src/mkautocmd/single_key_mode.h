// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// While the question waits, a terminal delivers each key at once, without Enter and without
// echo. The terminal's own mode comes back when the object goes, and also when a signal ends or
// suspends the program meanwhile.

namespace vektnc::mkautocmd {

class SingleKeyMode {
public:
    // Does nothing when `fd` is not a terminal (a pipe or a file gives its bytes as they come).
    explicit SingleKeyMode(int fd);
    ~SingleKeyMode();
    SingleKeyMode(const SingleKeyMode&) = delete;
    SingleKeyMode& operator=(const SingleKeyMode&) = delete;

    bool active() const { return active_; }

private:
    bool active_ = false;
};

} // namespace vektnc::mkautocmd
