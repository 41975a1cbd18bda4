// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The keyboard of the user's terminal in the PC key model. Bytes are read from the descriptor
// without blocking and decoded by KeyDecoder; an extended key is handed out as 0, then its scan
// code. A buffered beginning of a sequence (a lone ESC) is decided once no further byte has come
// for the escape time, measured on the program's clock (virtual time in tests).

#include "platform/system/clock.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"

#include <cstdint>
#include <deque>

namespace vektnc {

class TerminalKeyboard : public Keyboard {
public:
    static constexpr int DefaultEscapeMs = 40;

    TerminalKeyboard(int inputFd, Clock& clock, int escapeMs = DefaultEscapeMs);

    // Checks the descriptor at most once a millisecond, so that the main loop can ask on every
    // pass without a system call each time; noteInput() lifts that for the next call.
    bool keyPressed() override;
    // Waits in poll() for a key; a termination request while waiting ends the program.
    std::uint8_t readKey() override;

    int fd() const { return fd_; }
    // The locale's set, in which typed bytes of 128 and more come.
    void setCharset(const LocaleCharset& charset) { decoder_.setCharset(charset); }
    // A wait found the descriptor readable: the next keyPressed() reads it at once.
    void noteInput() { nextCheckMs_ = 0; }
    // A wait has just found nothing to read: no need to look again within the millisecond.
    void noteNoInput() { nextCheckMs_ = clock_.monotonicMs() + 1; }
    // How long a wait may sleep before the decoder must decide what it holds: -1 for as long as
    // it likes, 0 when a key is ready.
    int msUntilDecision() const;

private:
    void readAvailable();
    // Moves the next key, if one is complete, to the codes handed out.
    bool decode();

    int fd_;
    Clock& clock_;
    int escapeMs_;
    KeyDecoder decoder_;
    std::deque<std::uint8_t> codes_;
    bool partial_ = false;
    std::int64_t lastByteMs_ = 0;
    std::int64_t nextCheckMs_ = 0;
};

} // namespace vektnc
