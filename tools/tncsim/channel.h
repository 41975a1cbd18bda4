// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The shared radio channel: simulators given the same UNIX socket path hear each other. The
// first one to come binds the path and relays every frame to all the others; when it goes,
// the next one to notice takes its place.

#include "frame.h"

#include <functional>
#include <string>
#include <vector>

namespace vektnc::tncsim {

class SharedChannel {
public:
    explicit SharedChannel(std::string path);
    ~SharedChannel();
    SharedChannel(const SharedChannel&) = delete;
    SharedChannel& operator=(const SharedChannel&) = delete;

    bool joined() const { return listener_ >= 0 || !peers_.empty(); }
    void send(const Frame& frame);
    // The descriptors to wait on for reading.
    std::vector<int> descriptors() const;
    // One of them is readable; frames heard from the others go to `heard`.
    void readable(int fd, const std::function<void(const Frame&)>& heard);

private:
    void join();
    void leave();
    void drop(int fd);

    std::string path_;
    int listener_ = -1;      // as the relay
    std::vector<int> peers_; // as the relay: every other simulator; else the relay alone
};

} // namespace vektnc::tncsim
