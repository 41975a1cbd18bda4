// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The simulated KPC-3 (or KPC-2): the KPC-3 command interpreter over the simulated channel,
// whose frames (frame.h) it turns into link events and back. A connect nobody answers fails
// after retryMs, as RETRY tries would on the air.

#include "frame.h"
#include "kpc3/interpreter.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vektnc::tncsim {

class TncOutput : public kpc3::TerminalOutput {
public:
    virtual void toAir(const Frame& frame) = 0;
};

struct TncOptions {
    std::string mycall = "N0CALL";
    int retryMs = 4000; // a connect nobody answers fails after this long
    // Converse text without CR goes out after this pause, as PACTIME does (assumed: 1 s).
    int pactimeMs = 1000;
    kpc3::Model model = kpc3::Model::Kpc3;
    // Local date and time for the heard lists and CSTAMP; the machine's when left empty.
    std::function<std::tm()> localTime;
};

class Tnc : private kpc3::Air {
public:
    Tnc(const TncOptions& options, TncOutput& output);

    void signOn() { interpreter_.signOn(); }
    void fromTerminal(std::string_view bytes, std::int64_t now);
    void fromAir(const Frame& frame, std::int64_t now);
    void tick(std::int64_t now);
    void beaconNow() { interpreter_.beaconNow(); }
    std::int64_t nextDeadline() const;

    const std::string& mycall() const { return interpreter_.mycall(); }

private:
    // kpc3::Air: the channel.
    void configure(const kpc3::AirSettings&) override {}
    void registerCall(std::string_view call) override;
    void connect(const kpc3::Link& link, const std::vector<std::string>& via) override;
    void accept(const kpc3::Link& link) override;
    void refuse(const kpc3::Link& link) override;
    void disconnect(const kpc3::Link& link) override;
    void send(const kpc3::Link& link, std::string_view data) override;
    void sendUnproto(const kpc3::UnprotoFrame& frame) override;

    void toAir(FrameType type, const kpc3::Link& link, std::string data = {});

    int retryMs_;
    TncOutput& output_;
    kpc3::Interpreter interpreter_;
    std::int64_t now_ = 0;
    std::map<std::string, std::string> paths_;       // each link's path, by the far call
    std::map<std::string, std::int64_t> connecting_; // unanswered connects: when they fail
};

} // namespace vektnc::tncsim
