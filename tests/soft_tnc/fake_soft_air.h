// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A software TNC's air for the tests: it records what it is asked, answers a registration at
// once, and watches a pipe whose bytes a test writes to play the air's events from another
// thread ('U' the link to W1AW up, 'D' data from W1AW, 'F' frames outstanding beyond any
// MAXFRAME, 'E' none left; anything else nothing).

#include "platform/soft_tnc/soft_air.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace vektnc {

class FakeSoftAir : public SoftAir {
public:
    struct Shared {
        std::atomic<int> watchesAsked{0};
        std::atomic<int> ticks{0};
        std::atomic<std::int64_t> deadline{-1};
        std::atomic<bool> heldReceived{false};
        std::atomic<int> holdChanges{0};
        std::vector<kpc3::AirSettings> configured; // read after the device is gone
        std::vector<std::string> registered;
        std::vector<std::string> sent;
        std::atomic<int> eventsPlayed{0}; // of the pipe's, each counted once it is played
        std::mutex sentLock;              // for a test that reads what was sent meanwhile
        std::string sentText() {
            std::lock_guard guard(sentLock);
            std::string text;
            for (const std::string& piece : sent) text += piece;
            return text;
        }
    };

    explicit FakeSoftAir(Shared& shared, int eventFd = -1) : shared_(shared), eventFd_(eventFd) {}

    void attach(kpc3::AirEvents& to) override { events = &to; }
    std::vector<Watch> watches() const override {
        ++shared_.watchesAsked;
        if (eventFd_ < 0) return {};
        return {{eventFd_, false}};
    }
    void ready(int fd, bool readable, bool, std::int64_t) override {
        char event = 0;
        if (!readable || ::read(fd, &event, 1) != 1) return;
        const kpc3::Link w1aw{"N0CALL", "W1AW"};
        if (event == 'U') events->linkUp(w1aw);
        if (event == 'D') events->received(w1aw, "from the air\r");
        if (event == 'F') events->outstanding(w1aw, 99);
        if (event == 'E') events->outstanding(w1aw, 0);
        ++shared_.eventsPlayed;
    }
    void tick(std::int64_t nowMs) override {
        ++shared_.ticks;
        if (shared_.deadline >= 0 && nowMs >= shared_.deadline) shared_.deadline = -1;
    }
    std::int64_t nextDeadline() const override { return shared_.deadline; }
    void holdReceived(bool held) override {
        shared_.heldReceived = held;
        ++shared_.holdChanges;
    }

    void configure(const kpc3::AirSettings& settings) override {
        shared_.configured.push_back(settings);
    }
    void registerCall(std::string_view call) override {
        shared_.registered.emplace_back(call);
        events->registered(call, true);
    }
    void connect(const kpc3::Link&, const std::vector<std::string>&) override {}
    void accept(const kpc3::Link&) override {}
    void refuse(const kpc3::Link&) override {}
    void disconnect(const kpc3::Link&) override {}
    void send(const kpc3::Link&, std::string_view data) override {
        std::lock_guard guard(shared_.sentLock);
        shared_.sent.emplace_back(data);
    }
    void sendUnproto(const kpc3::UnprotoFrame&) override {}

    kpc3::AirEvents* events = nullptr;

private:
    Shared& shared_;
    int eventFd_;
};

} // namespace vektnc
