// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An air that records what the interpreter asks of it, and a terminal that records what it
// prints; the tests play the air's events themselves.

#include "fixed_time.h"
#include "kpc3/air.h"
#include "kpc3/interpreter.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace vektnc::kpc3 {

class FakeAir : public Air {
public:
    // How registerCall is answered: at once (accepted or not), or by the test later.
    enum class Answer { Accept, Refuse, Later };

    void configure(const AirSettings& settings) override { configured.push_back(settings); }
    void registerCall(std::string_view call) override {
        registeredCalls.emplace_back(call);
        if (answer != Answer::Later && events) events->registered(call, answer == Answer::Accept);
    }
    void connect(const Link& link, const std::vector<std::string>& via) override {
        std::string text = "connect " + link.local + ">" + link.remote;
        for (const std::string& digi : via) text += " " + digi;
        requests.push_back(text);
    }
    void accept(const Link& link) override { requests.push_back("accept " + link.remote); }
    void refuse(const Link& link) override { requests.push_back("refuse " + link.remote); }
    void disconnect(const Link& link) override { requests.push_back("disconnect " + link.remote); }
    void send(const Link& link, std::string_view data) override {
        requests.push_back("send " + link.remote);
        sent.emplace_back(data);
    }
    void sendUnproto(const UnprotoFrame& frame) override { unproto.push_back(frame); }

    AirEvents* events = nullptr;
    Answer answer = Answer::Accept;
    std::vector<AirSettings> configured;
    std::vector<std::string> registeredCalls;
    std::vector<std::string> requests;
    std::vector<std::string> sent;
    std::vector<UnprotoFrame> unproto;
};

class RecordingTerminal : public TerminalOutput {
public:
    void toTerminal(std::string_view bytes) override { text.append(bytes); }
    // What was printed since the last take.
    std::string take() { return std::exchange(text, {}); }
    std::string text;
};

inline Options TestOptions() {
    Options options;
    options.localTime = FixedTime;
    return options;
}

} // namespace vektnc::kpc3
