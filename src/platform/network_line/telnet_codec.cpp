// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/network_line/telnet_codec.h"

#include "platform/line/flow_control.h"

#include <initializer_list>

namespace vektnc {

using namespace telnet;

namespace {
// A subnegotiation longer than this is not one of ours: the rest of it is skipped.
constexpr std::size_t SubLimit = 16;

bool oursOffered(std::uint8_t option) {
    return option == Binary || option == SuppressGoAhead || option == ComPort;
}

bool theirsWanted(std::uint8_t option) {
    return option == Binary || option == SuppressGoAhead;
}

void put(TelnetCodec::Bytes& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

// IAC SB COM-PORT-OPTION command value IAC SE, with an IAC in the value doubled.
void comPortCommand(TelnetCodec::Bytes& out, std::uint8_t command,
                    std::initializer_list<std::uint8_t> value) {
    put(out, {Iac, Sb, ComPort, command});
    for (const std::uint8_t byte : value) {
        out.push_back(byte);
        if (byte == Iac) out.push_back(Iac);
    }
    put(out, {Iac, Se});
}

std::uint8_t parityCode(char parity) {
    return parity == 'O' ? 2 : parity == 'E' ? 3 : 1;
}

std::uint8_t flowCode(FlowControl flow) {
    switch (flow) {
    case FlowControl::RtsCts: return HardwareFlowControl;
    case FlowControl::XonXoff: return XonXoffFlowControl;
    case FlowControl::None: break;
    }
    return NoFlowControl;
}
} // namespace

void TelnetCodec::start(Bytes& out) {
    put(out, {Iac, Will, Binary, Iac, Do, Binary, Iac, Will, SuppressGoAhead, Iac, Do,
              SuppressGoAhead, Iac, Will, ComPort});
    ours_[Binary] = ours_[SuppressGoAhead] = ours_[ComPort] = Side::Asked;
    theirs_[Binary] = theirs_[SuppressGoAhead] = Side::Asked;
}

std::size_t TelnetCodec::decode(std::uint8_t* bytes, std::size_t count, Bytes& out) {
    std::size_t data = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        switch (state_) {
        case State::Data:
            if (byte == Iac) {
                state_ = State::Iac;
            } else if (byte == 0 && afterCr_ && theirs_[Binary] != Side::Yes) {
                afterCr_ = false; // CR NUL is a CR outside binary mode
            } else {
                bytes[data++] = byte;
                afterCr_ = byte == '\r';
            }
            break;
        case State::Iac:
            state_ = State::Data;
            if (byte == Iac) {
                bytes[data++] = Iac;
                afterCr_ = false;
            } else if (byte >= Will) {
                verb_ = byte;
                state_ = State::Option;
            } else if (byte == Sb) {
                sub_.clear();
                state_ = State::Sub;
            } // other commands (NOP, GA, a stray SE, ...) carry nothing for us
            break;
        case State::Option:
            state_ = State::Data;
            command(verb_, byte, out);
            break;
        case State::Sub:
            if (byte == Iac)
                state_ = State::SubIac;
            else if (sub_.size() < SubLimit)
                sub_.push_back(byte);
            break;
        case State::SubIac:
            if (byte == Iac) {
                if (sub_.size() < SubLimit) sub_.push_back(Iac);
                state_ = State::Sub;
            } else if (byte == Se) {
                state_ = State::Data;
                subnegotiation();
            } else {
                // A command inside an unfinished subnegotiation ends it.
                state_ = State::Iac;
                --i;
            }
            break;
        }
    }
    return data;
}

// Each side of each option changes only on an answer that changes it, and only a change is
// answered: two ends that both ask never loop, and an option refused once is not refused again
// (a peer that asks for it over and over gets no answer to queue).
void TelnetCodec::command(std::uint8_t verb, std::uint8_t option, Bytes& out) {
    const bool ours = verb == Do || verb == Dont;
    const bool yes = verb == Will || verb == Do;
    Side& side = ours ? ours_[option] : theirs_[option];
    if (ours && option == ComPort) comPortAnswered_ = true;
    if (side == Side::Refused) return;
    if (yes) {
        if (side == Side::Yes) return;
        const bool accepted =
            side == Side::Asked || (ours ? oursOffered(option) : theirsWanted(option));
        if (!accepted) {
            put(out, {Iac, ours ? Wont : Dont, option});
            side = Side::Refused;
            return;
        }
        if (side == Side::No) put(out, {Iac, ours ? Will : Do, option});
        side = Side::Yes;
        if (ours && option == ComPort) sendComPortState(out);
    } else {
        if (side == Side::Yes) put(out, {Iac, ours ? Wont : Dont, option});
        side = Side::No;
    }
}

void TelnetCodec::subnegotiation() {
    if (sub_.size() < 2 || sub_[0] != ComPort) return;
    switch (sub_[1]) {
    case ServerOffset + NotifyModemState:
        if (sub_.size() >= 3) cts_ = (sub_[2] & Cts) != 0;
        break;
    case ServerOffset + FlowControlSuspend: suspended_ = true; break;
    case ServerOffset + FlowControlResume: suspended_ = false; break;
    default: break; // the echoes of what we set, line state notices
    }
}

void TelnetCodec::sendComPortState(Bytes& out) {
    sendLine(out);
    sendModemLines(out);
}

void TelnetCodec::setLine(const LineSettings& settings, FlowControl flow, Bytes& out) {
    line_ = Line{settings, flow};
    watchCts_ = flow == FlowControl::RtsCts;
    sendLine(out);
}

void TelnetCodec::setModemLines(bool dtr, bool rts, Bytes& out) {
    dtr_ = dtr;
    rts_ = rts;
    sendModemLines(out);
}

void TelnetCodec::sendLine(Bytes& out) {
    if (!comPortOn() || !line_ || line_ == sentLine_) return;
    const LineSettings& settings = line_->settings;
    const auto baud = static_cast<std::uint32_t>(settings.baud);
    comPortCommand(out, SetBaudRate,
                   {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
                    static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)});
    comPortCommand(out, SetDataSize, {static_cast<std::uint8_t>(settings.dataBits)});
    comPortCommand(out, SetParity, {parityCode(settings.parity)});
    comPortCommand(out, SetStopSize, {static_cast<std::uint8_t>(settings.stopBits == 2 ? 2 : 1)});
    comPortCommand(out, SetControl, {flowCode(line_->flow)});
    // CTS matters only where it holds what we send.
    comPortCommand(out, SetModemStateMask,
                   {static_cast<std::uint8_t>(watchCts_ ? Cts | CtsDelta : 0)});
    sentLine_ = line_;
}

void TelnetCodec::sendModemLines(Bytes& out) {
    if (!comPortOn()) return;
    if (dtr_ && dtr_ != sentDtr_) comPortCommand(out, SetControl, {*dtr_ ? DtrOn : DtrOff});
    if (rts_ && rts_ != sentRts_) comPortCommand(out, SetControl, {*rts_ ? RtsOn : RtsOff});
    sentDtr_ = dtr_;
    sentRts_ = rts_;
}

void TelnetCodec::encode(const std::uint8_t* bytes, std::size_t count, Bytes& out) const {
    const bool binary = ours_[Binary] == Side::Yes;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == Iac) out.push_back(Iac);
        if (bytes[i] == '\r' && !binary) out.push_back(0);
    }
}

} // namespace vektnc
