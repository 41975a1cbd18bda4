// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/soft_tnc.h"

#include <algorithm>
#include <cstring>

namespace vektnc {

namespace {
constexpr char Xon = 17;
constexpr char Xoff = 19;
// What waits for the terminal before the air holds its peers, and lets them go again.
constexpr std::size_t HoldAirAt = 8192;
constexpr std::size_t ReleaseAirAt = 2048;
} // namespace

SoftTnc::SoftTnc(std::unique_ptr<SoftAir> air, kpc3::Options options, TncSettingsFile file)
    : air_(std::move(air)), interpreter_(std::move(options), *this, *air_), file_(std::move(file)) {
    if (const auto saved = file_.load()) interpreter_.settings().restore(*saved);
    kept_ = interpreter_.settings().saved();
    air_->attach(interpreter_);
    interpreter_.start();
    settle();
}

void SoftTnc::toTerminal(std::string_view bytes) {
    out_.append(bytes);
}

std::size_t SoftTnc::write(const std::uint8_t* bytes, std::size_t count, std::int64_t nowMs) {
    if (!takesInput()) return 0;
    interpreter_.fromTerminal({reinterpret_cast<const char*>(bytes), count}, nowMs);
    settle();
    return count;
}

std::size_t SoftTnc::read(std::uint8_t* bytes, std::size_t room) {
    if (!rts_) return 0;
    const std::size_t count = std::min(room, waiting());
    std::memcpy(bytes, out_.data() + outAt_, count);
    outAt_ += count;
    if (outAt_ == out_.size()) {
        out_.clear();
        outAt_ = 0;
    }
    settle();
    return count;
}

void SoftTnc::setRts(bool rts) {
    rts_ = rts;
    settle();
}

void SoftTnc::ready(int fd, bool readable, bool writable, std::int64_t nowMs) {
    air_->ready(fd, readable, writable, nowMs);
    settle();
}

void SoftTnc::tick(std::int64_t nowMs) {
    air_->tick(nowMs);
    interpreter_.tick(nowMs);
    settle();
}

std::int64_t SoftTnc::nextDeadline() const {
    const std::int64_t air = air_->nextDeadline();
    const std::int64_t tnc = interpreter_.nextDeadline();
    if (air < 0) return tnc;
    return tnc < 0 ? air : std::min(air, tnc);
}

void SoftTnc::settle() {
    const bool hold = interpreter_.holdsTerminal();
    if (hold != holding_) {
        holding_ = hold;
        if (!hold) released_ = true;
        // A line without flow control of its own hears the TNC's XOFF and XON, ahead of what
        // waits, as a UART sends them.
        if (flow_ == FlowControl::None && interpreter_.settings().on("XFLOW"))
            out_.insert(outAt_, 1, hold ? Xoff : Xon);
    }
    const std::size_t pending = waiting();
    const bool holdAir = airHeld_ ? pending > ReleaseAirAt : pending >= HoldAirAt;
    if (holdAir != airHeld_) {
        airHeld_ = holdAir;
        air_->holdReceived(holdAir);
    }
    while (std::optional<std::string> notice = air_->takeNotice())
        notices_.push_back(std::move(*notice));
    std::string settings = interpreter_.settings().saved();
    if (settings != kept_) {
        kept_ = std::move(settings);
        // A file that cannot be written leaves the settings as they are for this session.
        file_.save(kept_);
    }
}

std::optional<std::string> SoftTnc::takeNotice() {
    if (notices_.empty()) return std::nullopt;
    std::string notice = std::move(notices_.front());
    notices_.pop_front();
    return notice;
}

} // namespace vektnc
