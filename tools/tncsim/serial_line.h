// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The TNC's end of the serial line: what waits to go to the terminal, the pace of the line's
// speed in both directions, and the holds on what the terminal sends (XOFF, or CTS low).
// Time comes in from outside (microseconds on a steady clock).

#include "line_pacer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vektnc::tncsim {

// The byte pipe under the line: the pseudo-terminal in the program.
class LinePort {
public:
    virtual ~LinePort() = default;
    // A terminal has the line open.
    virtual bool terminalPresent() const = 0;
    // How many of `bytes` were taken (fewer while the terminal does not read).
    virtual std::size_t write(std::string_view bytes) = 0;
    // At most `most` bytes the terminal sent; empty when nothing was there.
    virtual std::string read(std::size_t most) = 0;
};

enum class Hold { Xoff, Cts };

class SerialLine {
public:
    SerialLine(LinePort& port, int baud) : port_(port), out_(baud), in_(baud) {}

    // Bytes for the terminal; lost while no terminal has the line open (as on a real line).
    void send(std::string_view bytes, std::int64_t nowUs);
    // XOFF (19) or CTS low stops taking what the terminal sends; XON (17) or CTS high takes it
    // again. XOFF and XON go ahead of what waits to be sent, as a UART's flow bytes do.
    void hold(Hold kind, bool on, std::int64_t nowUs);
    bool held() const { return xoff_ || ctsLow_; }
    bool ctsLow() const { return ctsLow_; }

    // Sends what waits, as far as the pace and the terminal allow.
    void transmit(std::int64_t nowUs);
    // What the terminal sent, as far as the pace allows; nothing while held.
    std::string receive(std::int64_t nowUs);

    // For the wait: output waits and may go now; input may be taken now; when the pace next
    // lets a waiting byte go (-1: nothing waits for the pace).
    bool canTransmit(std::int64_t nowUs) const;
    bool canReceive(std::int64_t nowUs) const;
    std::int64_t nextUs(std::int64_t nowUs) const;

private:
    LinePort& port_;
    LinePacer out_, in_;
    std::string pending_;
    bool xoff_ = false;
    bool ctsLow_ = false;
};

} // namespace vektnc::tncsim
