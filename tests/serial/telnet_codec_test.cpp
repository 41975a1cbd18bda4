// SPDX-License-Identifier: GPL-2.0-or-later
// The Telnet side of a TNC behind ser2net: negotiation, data both ways, the serial port
// commands and the holds the server asks for.

#include "platform/local_line/linux_serial_device.h"
#include "platform/network_line/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektnc {

namespace {
using namespace telnet;
using Bytes = TelnetCodec::Bytes;

// Plain ints let character literals, protocol codes and numbers stand together in one list without
// narrowing errors; each is cut to its low eight bits.
Bytes byteString(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Frames one serial port command as IAC SB, the option, the command and its value, then IAC SE.
// The value goes in as given, so a byte of 255 must be written twice by the caller.
Bytes comPortCommand(int command, std::initializer_list<int> value) {
    return cat({byteString({Iac, Sb, ComPort, command}), byteString(value), byteString({Iac, Se})});
}

// What ser2net's telnet(rfc2217) accepter sends when a client connects.
const Bytes Ser2netOpening = byteString(
    {Iac, Will, SuppressGoAhead, Iac, Do,   SuppressGoAhead, Iac, Will, 1,      Iac, Dont, 1,
     Iac, Do,   Binary,          Iac, Will, Binary,          Iac, Do,   ComPort});

// What one decoding gives: the bytes meant for the TNC's user, and the answers to be sent back to
// the server.
struct Decoded {
    Bytes data;
    Bytes replies;
};

// The received bytes in one piece and, to show that a command may be split anywhere, one byte
// at a time: both must give the same.
Decoded decodeAll(TelnetCodec codec, const Bytes& received) {
    Decoded whole;
    // Decoding works in place: the data are moved to the front of the buffer and their count is
    // returned. That is why the constant input is copied first.
    Bytes buffer = received;
    whole.data.assign(buffer.begin(),
                      buffer.begin() + static_cast<std::ptrdiff_t>(codec.decode(
                                           buffer.data(), buffer.size(), whole.replies)));
    Decoded split;
    for (std::uint8_t byte : received) {
        // A count of 1 means the byte was data, and 0 that it belonged to a command or was
        // dropped. The loop variable is a copy, so the codec may write to it.
        if (codec.decode(&byte, 1, split.replies) == 1) split.data.push_back(byte);
    }
    EXPECT_EQ(split.data, whole.data) << "split into single bytes";
    return whole;
}

// Gives a codec that has sent its asks and heard nothing yet. Binary and suppress-go-ahead are
// asked for in both directions, the serial port option only for our side. Later answers to these
// asks need no reply, which the negotiation cases rely on.
TelnetCodec started() {
    TelnetCodec codec;
    Bytes asks;
    codec.start(asks);
    EXPECT_EQ(asks, byteString({Iac, Will, Binary, Iac, Do, Binary, Iac, Will, SuppressGoAhead, Iac,
                                Do, SuppressGoAhead, Iac, Will, ComPort}));
    return codec;
}

// A codec that has seen ser2net's opening (binary both ways, the serial port option taken).
TelnetCodec connected() {
    TelnetCodec codec = started();
    Bytes buffer = Ser2netOpening, replies;
    codec.decode(buffer.data(), buffer.size(), replies);
    return codec;
}

// Only the speed is set; the other settings keep their defaults, which go out as 8 data bits,
// parity 1 and stop size 1.
LineSettings line(std::int32_t baud) {
    LineSettings settings;
    settings.baud = baud;
    return settings;
}

// The six commands in the order the codec must send them. The speed is four bytes, highest first:
// 4800 is 0x12c0, so 0, 0, 0x12, 0xc0.
Bytes lineCommands(int baudBytes0, int baudBytes1, int baudBytes2, int baudBytes3, int flow,
                   int mask) {
    return cat({comPortCommand(SetBaudRate, {baudBytes0, baudBytes1, baudBytes2, baudBytes3}),
                comPortCommand(SetDataSize, {8}), comPortCommand(SetParity, {1}),
                comPortCommand(SetStopSize, {1}), comPortCommand(SetControl, {flow}),
                comPortCommand(SetModemStateMask, {mask})});
}
} // namespace

TEST(TelnetCodec, NegotiationAnswersOnlyChangesAndRefusesWhatItDoesNotOffer) {
    struct Case {
        const char* what;
        Bytes received;
        Bytes replies;
        bool comPortAnswered;
    } cases[] = {
        {"ser2net's opening: only its echo is refused; the rest answers our own asks",
         Ser2netOpening, byteString({Iac, Dont, 1}), true},
        {"options we do not offer, either side",
         byteString({Iac, Do, 1, Iac, Will, 24, Iac, Do, 24}),
         byteString({Iac, Wont, 1, Iac, Dont, 24, Iac, Wont, 24}), false},
        {"a side switched off is confirmed once, however often it is told",
         byteString({Iac, Do, Binary, Iac, Dont, Binary, Iac, Dont, Binary, Iac, Dont, Binary}),
         byteString({Iac, Wont, Binary}), false},
        {"what is refused once is not refused again, however often it is asked for",
         byteString({Iac, Do,   200, Iac, Will, 201, Iac, Do,   200, Iac, Will, 201,
                     Iac, Dont, 200, Iac, Do,   200, Iac, Wont, 201, Iac, Will, 201}),
         byteString({Iac, Wont, 200, Iac, Dont, 201}), false},
        {"agreed twice is answered never", byteString({Iac, Will, Binary, Iac, Will, Binary}),
         byteString({}), false},
        {"a refusal of what we asked for is not answered", byteString({Iac, Dont, ComPort}),
         byteString({}), true},
        {"switched off and asked again: agreed again",
         byteString(
             {Iac, Will, SuppressGoAhead, Iac, Wont, SuppressGoAhead, Iac, Will, SuppressGoAhead}),
         byteString({Iac, Dont, SuppressGoAhead, Iac, Do, SuppressGoAhead}), false},
    };
    // In the opening, WILL 1 is new and is refused with DONT 1, while the DONT 1 that follows
    // changes nothing and gets no answer. DO for the serial port option only answers our own WILL.
    // Replying to changes alone keeps two ends from confirming each other for ever.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelnetCodec codec = started();
        const Decoded decoded = decodeAll(codec, c.received);
        EXPECT_TRUE(decoded.data.empty());
        EXPECT_EQ(decoded.replies, c.replies);
        // decodeAll worked on a copy, so this codec is still fresh. It is fed the same bytes once
        // more because its own state is checked below.
        Bytes buffer = c.received, replies;
        codec.decode(buffer.data(), buffer.size(), replies);
        // Answered means that the server has said yes or no: the refusal case expects true as
        // well.
        EXPECT_EQ(codec.comPortAnswered(), c.comPortAnswered);
        // No command may be left half read at the end of the input.
        EXPECT_TRUE(codec.atData());
    }
}

TEST(TelnetCodec, EveryByteValueComesThroughAndCommandsAmongTheDataAreTakenOut) {
    // 257 bytes go in and 256 must come out, since the doubled 255 stands for a single data byte.
    Bytes every;
    for (int value = 0; value < 256; ++value) {
        every.push_back(static_cast<std::uint8_t>(value));
        if (value == Iac) every.push_back(Iac);
    }
    Bytes values(256);
    for (int value = 0; value < 256; ++value) values[value] = static_cast<std::uint8_t>(value);
    // 240 and 253 are command codes only after an IAC; alone they are data. In the case cut short,
    // the IAC WILL inside the subnegotiation ends it, so the 'B' after the new command is data
    // again.
    struct Case {
        const char* what;
        Bytes received;
        Bytes data;
    } cases[] = {
        {"all 256 values, IAC doubled", every, values},
        {"the signalling bytes and NUL", byteString({'A', 0, 240, 253, Iac, Iac, 'B'}),
         byteString({'A', 0, 240, 253, 255, 'B'})},
        {"no-operation, go-ahead and a stray SE",
         byteString({'A', Iac, 241, 'B', Iac, 249, Iac, Se, 'C'}), byteString({'A', 'B', 'C'})},
        {"a notice in the middle, with IAC doubled inside it",
         cat({byteString({'A'}), comPortCommand(ServerOffset + SetBaudRate, {0, 0, 1, Iac, Iac}),
              byteString({'B'})}),
         byteString({'A', 'B'})},
        {"a subnegotiation cut short by a command",
         byteString({'A', Iac, Sb, ComPort, 107, Iac, Will, Binary, 'B'}), byteString({'A', 'B'})},
        {"CR NUL and CR LF stay as they are in binary mode", byteString({'\r', 0, '\r', '\n'}),
         byteString({'\r', 0, '\r', '\n'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The codec must have agreed on binary mode, or the NUL after CR in the last case would be
        // taken out.
        EXPECT_EQ(decodeAll(connected(), c.received).data, c.data);
    }
}

TEST(TelnetCodec, OutsideBinaryModeCrTakesANulBothWays) {
    TelnetCodec codec = started();
    Bytes refuse = byteString({Iac, Wont, Binary, Iac, Dont, Binary}), replies;
    codec.decode(refuse.data(), refuse.size(), replies);
    // Only a NUL straight after a CR is dropped. CR LF stays as it is, and the last NUL follows an
    // LF, so it is data.
    EXPECT_EQ(decodeAll(codec, byteString({'a', '\r', 0, 'b', '\r', '\n', 0})).data,
              byteString({'a', '\r', 'b', '\r', '\n', 0}));

    const Bytes data = byteString({'a', '\r', Iac, 'b'});
    Bytes out;
    codec.encode(data.data(), data.size(), out);
    // Four bytes become six: CR gains a NUL and the 255 is doubled.
    EXPECT_EQ(out, byteString({'a', '\r', 0, Iac, Iac, 'b'}));
    out.clear();
    connected().encode(data.data(), data.size(), out);
    EXPECT_EQ(out, byteString({'a', '\r', Iac, Iac, 'b'})) << "in binary mode only IAC is doubled";
}

TEST(TelnetCodec, LineSettingsWaitForTheOptionAndOnlyChangesAreSentAgain) {
    TelnetCodec codec = started();
    Bytes out;
    // Settings given before the option is agreed are kept by the codec, not lost. They go out when
    // the server takes the option.
    codec.setLine(line(4800), FlowControl::None, out);
    codec.setModemLines(true, true, out);
    EXPECT_TRUE(out.empty()) << "nothing before the server takes the option";

    Bytes opening = Ser2netOpening;
    // The DO for the option arrives in this call, so the waiting commands come out through the
    // same buffer as the negotiation replies, after them.
    codec.decode(opening.data(), opening.size(), out);
    EXPECT_EQ(out,
              cat({byteString({Iac, Dont, 1}), lineCommands(0, 0, 0x12, 0xc0, NoFlowControl, 0),
                   comPortCommand(SetControl, {DtrOn}), comPortCommand(SetControl, {RtsOn})}));

    out.clear();
    codec.setLine(line(4800), FlowControl::None, out);
    codec.setModemLines(true, true, out);
    EXPECT_TRUE(out.empty()) << "the same again is not sent";

    // DTR is still on, so only the command for RTS is due.
    codec.setModemLines(true, false, out);
    EXPECT_EQ(out, comPortCommand(SetControl, {RtsOff}));
    out.clear();
    // 511 baud: a value byte of 255 is doubled.
    codec.setLine(line(511), FlowControl::RtsCts, out);
    // 511 is 0x01ff, so its last byte is the 255 that must be doubled. A changed line sends all
    // six commands again, even the data size that stayed at 8. Hardware flow control also asks the
    // server for notices of CTS, which the other modes do not.
    EXPECT_EQ(out, cat({comPortCommand(SetBaudRate, {0, 0, 1, Iac, Iac}),
                        comPortCommand(SetDataSize, {8}), comPortCommand(SetParity, {1}),
                        comPortCommand(SetStopSize, {1}),
                        comPortCommand(SetControl, {HardwareFlowControl}),
                        comPortCommand(SetModemStateMask, {Cts | CtsDelta})}));
    out.clear();
    // 1200 is 0x04b0, and even parity goes out as 3. Leaving hardware flow control sets the modem
    // state mask back to 0.
    LineSettings framed = line(1200);
    framed.dataBits = 7;
    framed.parity = 'E';
    framed.stopBits = 2;
    codec.setLine(framed, FlowControl::XonXoff, out);
    EXPECT_EQ(
        out, cat({comPortCommand(SetBaudRate, {0, 0, 0x04, 0xb0}), comPortCommand(SetDataSize, {7}),
                  comPortCommand(SetParity, {3}), comPortCommand(SetStopSize, {2}),
                  comPortCommand(SetControl, {XonXoffFlowControl}),
                  comPortCommand(SetModemStateMask, {0})}));
}

TEST(TelnetCodec, AServerWithoutTheOptionNeverGetsItsCommands) {
    TelnetCodec codec = started();
    Bytes out, refusal = byteString({Iac, Dont, ComPort});
    codec.decode(refusal.data(), refusal.size(), out);
    // A refusal counts as an answer, so whoever waits for one need not wait on; the settings below
    // must still send nothing.
    EXPECT_TRUE(codec.comPortAnswered());
    codec.setLine(line(9600), FlowControl::RtsCts, out);
    codec.setModemLines(true, true, out);
    EXPECT_TRUE(out.empty());
}

TEST(TelnetCodec, OutputIsHeldWhileCtsIsLowWithHardwareFlowOrWhileTheServerSuspends) {
    // The delta bit says that CTS has changed and the other bit gives its level now. The delta
    // alone therefore means that CTS went low.
    const Bytes ctsLow = comPortCommand(ServerOffset + NotifyModemState, {CtsDelta});
    const Bytes ctsHigh = comPortCommand(ServerOffset + NotifyModemState, {Cts | CtsDelta});
    const Bytes suspend = comPortCommand(ServerOffset + FlowControlSuspend, {});
    const Bytes resume = comPortCommand(ServerOffset + FlowControlResume, {});
    struct Case {
        const char* what;
        FlowControl flow;
        Bytes received;
        bool held;
    } cases[] = {
        {"CTS low, hardware flow", FlowControl::RtsCts, ctsLow, true},
        {"CTS low and high again", FlowControl::RtsCts, cat({ctsLow, ctsHigh}), false},
        {"CTS low without hardware flow", FlowControl::None, ctsLow, false},
        {"CTS low with XON/XOFF", FlowControl::XonXoff, ctsLow, false},
        {"suspended", FlowControl::None, suspend, true},
        {"suspended and resumed", FlowControl::None, cat({suspend, resume}), false},
        {"CTS high but suspended", FlowControl::RtsCts, cat({ctsHigh, suspend}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelnetCodec codec = connected();
        Bytes out, received = c.received;
        // The flow control is set before the notice arrives, as it decides whether a low CTS
        // matters.
        codec.setLine(line(9600), c.flow, out);
        EXPECT_FALSE(codec.holdsOutput()) << "CTS counts as high until told";
        // The notices are used up by the codec: none of their bytes may show up as data.
        EXPECT_EQ(codec.decode(received.data(), received.size(), out), 0u);
        EXPECT_EQ(codec.holdsOutput(), c.held);
    }
}

} // namespace vektnc
