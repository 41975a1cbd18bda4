// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The far station of the air tests: far_station on modem B, steered by lines on its standard
// input, what it received and every AGW frame it got in files of the test's folder.

#include "child_process.h"
#include "temp_folder.h"
#include "tmux_pane.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace vektnc {

// The one bound of every wait in the tests over the air (before the scale): the slowest event
// at 1200 baud is 4 KB each way at once through our own link layer, about 180 s.
constexpr int AirBoundMs = 240000;

class FarEnd {
public:
    FarEnd(const std::string& dir, int agwPort, const std::string& call, bool echo)
        : record_(dir + "/far.record"), events_(dir + "/far.events") {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
        std::vector<std::string> words = {FAR_STATION_PROGRAM,
                                          "--agw",
                                          std::to_string(agwPort),
                                          "--call",
                                          call,
                                          "--record",
                                          record_,
                                          "--events",
                                          events_};
        if (echo) words.push_back("--echo");
        program_ = ChildProgram(ProgramStart(words).to(STDIN_FILENO, fds[0]));
        ::close(fds[0]);
        commands_ = fds[1];
    }
    ~FarEnd() {
        command("quit");
        ::close(commands_);
        program_.wait(5000);
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    void command(const std::string& line) const {
        const std::string text = line + "\n";
        if (::write(commands_, text.data(), text.size()) < 0) {}
    }
    std::string received() const { return ReadFile(record_); }
    std::string events() const { return ReadFile(events_); }
    bool waitForReceived(const std::string& bytes) const {
        return WaitUntil([&] { return received().find(bytes) != std::string::npos; }, AirBoundMs);
    }
    bool waitForEvent(const std::string& text) const {
        return WaitUntil([&] { return events().find(text) != std::string::npos; }, AirBoundMs);
    }

private:
    std::string record_, events_;
    ChildProgram program_;
    int commands_ = -1;
};

} // namespace vektnc
