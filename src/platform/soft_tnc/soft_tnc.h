// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The software TNC, one thread at a time: the KPC-3 interpreter over an air, what it says
// waiting for the terminal, its settings kept in their file, and the holds both ways. While the
// air holds more frames for a link than MAXFRAME the terminal is held as a KPC-3 holds it when
// its buffer fills: CTS low, or XOFF, as the line's flow control is (a line with none is sent
// XOFF and XON as bytes, with XFLOW on); while the terminal does not take what the TNC says
// (RTS low, or much waiting), the air is told to hold its peers. Time comes in from outside.

#include "kpc3/interpreter.h"
#include "platform/line/flow_control.h"
#include "platform/soft_tnc/soft_air.h"
#include "platform/soft_tnc/tnc_settings_file.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vektnc {

class SoftTnc : private kpc3::TerminalOutput {
public:
    // The settings kept in `file` are taken back before the air hears any.
    SoftTnc(std::unique_ptr<SoftAir> air, kpc3::Options options, TncSettingsFile file);
    SoftTnc(const SoftTnc&) = delete;
    SoftTnc& operator=(const SoftTnc&) = delete;

    // The terminal's side: how many bytes were taken (none while the terminal is held), and
    // what the TNC says, at most `room` bytes (none while RTS is low).
    std::size_t write(const std::uint8_t* bytes, std::size_t count, std::int64_t nowMs);
    std::size_t read(std::uint8_t* bytes, std::size_t room);
    bool hasOutput() const { return rts_ && waiting() > 0; }
    bool takesInput() const { return !(holding_ && flow_ != FlowControl::None); }
    // True once after the terminal was let go again.
    bool takeReleased() { return std::exchange(released_, false); }
    void setFlow(FlowControl flow) { flow_ = flow; }
    void setRts(bool rts);

    // The air's side.
    std::vector<SoftAir::Watch> watches() const { return air_->watches(); }
    void ready(int fd, bool readable, bool writable, std::int64_t nowMs);
    void tick(std::int64_t nowMs);
    // When tick() is next due; -1 for never.
    std::int64_t nextDeadline() const;
    // The air's notices for the operator (a modem lost and back), one at a time.
    bool hasNotice() const { return !notices_.empty(); }
    std::optional<std::string> takeNotice();

    const kpc3::Interpreter& interpreter() const { return interpreter_; }

private:
    void toTerminal(std::string_view bytes) override;
    // After everything that may change them: the holds and the kept settings.
    void settle();
    std::size_t waiting() const { return out_.size() - outAt_; }

    std::unique_ptr<SoftAir> air_;
    kpc3::Interpreter interpreter_;
    TncSettingsFile file_;
    std::string kept_; // the settings as the file has them
    std::string out_;  // for the terminal, from outAt_ on
    std::size_t outAt_ = 0;
    FlowControl flow_ = FlowControl::None;
    bool rts_ = true;
    bool holding_ = false;  // the terminal is held
    bool released_ = false; // and has been let go since it was last asked
    bool airHeld_ = false;
    std::deque<std::string> notices_; // the air holds its peers
};

} // namespace vektnc
