// The Telnet side of a TNC behind ser2net: negotiation, data both ways, the serial port
// commands and the holds the server asks for.

#include "platform/serial/linux_serial_device.h"
#include "platform/serial/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektnc {

namespace {
using namespace telnet;
using Bytes = TelnetCodec::Bytes;

Bytes B(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes ComPortCommand(int command, std::initializer_list<int> value) {
    return Cat({B({Iac, Sb, ComPort, command}), B(value), B({Iac, Se})});
}

// What ser2net's telnet(rfc2217) accepter sends when a client connects.
const Bytes Ser2netOpening =
    B({Iac, Will, SuppressGoAhead, Iac, Do,   SuppressGoAhead, Iac, Will, 1,      Iac, Dont, 1,
       Iac, Do,   Binary,          Iac, Will, Binary,          Iac, Do,   ComPort});

struct Decoded {
    Bytes data;
    Bytes replies;
};

// The received bytes in one piece and, to show that a command may be split anywhere, one byte
// at a time: both must give the same.
Decoded Decode(TelnetCodec codec, const Bytes& received) {
    Decoded whole;
    Bytes buffer = received;
    whole.data.assign(buffer.begin(),
                      buffer.begin() + static_cast<std::ptrdiff_t>(codec.decode(
                                           buffer.data(), buffer.size(), whole.replies)));
    Decoded split;
    for (std::uint8_t byte : received) {
        if (codec.decode(&byte, 1, split.replies) == 1) split.data.push_back(byte);
    }
    EXPECT_EQ(split.data, whole.data) << "split into single bytes";
    return whole;
}

TelnetCodec Started() {
    TelnetCodec codec;
    Bytes asks;
    codec.start(asks);
    EXPECT_EQ(asks, B({Iac, Will, Binary, Iac, Do, Binary, Iac, Will, SuppressGoAhead, Iac, Do,
                       SuppressGoAhead, Iac, Will, ComPort}));
    return codec;
}

// A codec that has seen ser2net's opening (binary both ways, the serial port option taken).
TelnetCodec Connected() {
    TelnetCodec codec = Started();
    Bytes buffer = Ser2netOpening, replies;
    codec.decode(buffer.data(), buffer.size(), replies);
    return codec;
}

LineSettings Line(std::int32_t baud) {
    LineSettings settings;
    settings.baud = baud;
    return settings;
}

Bytes LineCommands(int baudBytes0, int baudBytes1, int baudBytes2, int baudBytes3, int flow,
                   int mask) {
    return Cat({ComPortCommand(SetBaudRate, {baudBytes0, baudBytes1, baudBytes2, baudBytes3}),
                ComPortCommand(SetDataSize, {8}), ComPortCommand(SetParity, {1}),
                ComPortCommand(SetStopSize, {1}), ComPortCommand(SetControl, {flow}),
                ComPortCommand(SetModemStateMask, {mask})});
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
         Ser2netOpening, B({Iac, Dont, 1}), true},
        {"options we do not offer, either side", B({Iac, Do, 1, Iac, Will, 24, Iac, Do, 24}),
         B({Iac, Wont, 1, Iac, Dont, 24, Iac, Wont, 24}), false},
        {"a side switched off is confirmed once, however often it is told",
         B({Iac, Do, Binary, Iac, Dont, Binary, Iac, Dont, Binary, Iac, Dont, Binary}),
         B({Iac, Wont, Binary}), false},
        {"agreed twice is answered never", B({Iac, Will, Binary, Iac, Will, Binary}), B({}), false},
        {"a refusal of what we asked for is not answered", B({Iac, Dont, ComPort}), B({}), true},
        {"switched off and asked again: agreed again",
         B({Iac, Will, SuppressGoAhead, Iac, Wont, SuppressGoAhead, Iac, Will, SuppressGoAhead}),
         B({Iac, Dont, SuppressGoAhead, Iac, Do, SuppressGoAhead}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelnetCodec codec = Started();
        const Decoded decoded = Decode(codec, c.received);
        EXPECT_TRUE(decoded.data.empty());
        EXPECT_EQ(decoded.replies, c.replies);
        Bytes buffer = c.received, replies;
        codec.decode(buffer.data(), buffer.size(), replies);
        EXPECT_EQ(codec.comPortAnswered(), c.comPortAnswered);
        EXPECT_TRUE(codec.atData());
    }
}

TEST(TelnetCodec, EveryByteValueComesThroughAndCommandsAmongTheDataAreTakenOut) {
    Bytes every;
    for (int value = 0; value < 256; ++value) {
        every.push_back(static_cast<std::uint8_t>(value));
        if (value == Iac) every.push_back(Iac);
    }
    Bytes values(256);
    for (int value = 0; value < 256; ++value) values[value] = static_cast<std::uint8_t>(value);
    struct Case {
        const char* what;
        Bytes received;
        Bytes data;
    } cases[] = {
        {"all 256 values, IAC doubled", every, values},
        {"the signalling bytes and NUL", B({'A', 0, 240, 253, Iac, Iac, 'B'}),
         B({'A', 0, 240, 253, 255, 'B'})},
        {"no-operation, go-ahead and a stray SE", B({'A', Iac, 241, 'B', Iac, 249, Iac, Se, 'C'}),
         B({'A', 'B', 'C'})},
        {"a notice in the middle, with IAC doubled inside it",
         Cat({B({'A'}), ComPortCommand(ServerOffset + SetBaudRate, {0, 0, 1, Iac, Iac}), B({'B'})}),
         B({'A', 'B'})},
        {"a subnegotiation cut short by a command",
         B({'A', Iac, Sb, ComPort, 107, Iac, Will, Binary, 'B'}), B({'A', 'B'})},
        {"CR NUL and CR LF stay as they are in binary mode", B({'\r', 0, '\r', '\n'}),
         B({'\r', 0, '\r', '\n'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(Connected(), c.received).data, c.data);
    }
}

TEST(TelnetCodec, OutsideBinaryModeCrTakesANulBothWays) {
    TelnetCodec codec = Started();
    Bytes refuse = B({Iac, Wont, Binary, Iac, Dont, Binary}), replies;
    codec.decode(refuse.data(), refuse.size(), replies);
    EXPECT_EQ(Decode(codec, B({'a', '\r', 0, 'b', '\r', '\n', 0})).data,
              B({'a', '\r', 'b', '\r', '\n', 0}));

    const Bytes data = B({'a', '\r', Iac, 'b'});
    Bytes out;
    codec.encode(data.data(), data.size(), out);
    EXPECT_EQ(out, B({'a', '\r', 0, Iac, Iac, 'b'}));
    out.clear();
    Connected().encode(data.data(), data.size(), out);
    EXPECT_EQ(out, B({'a', '\r', Iac, Iac, 'b'})) << "in binary mode only IAC is doubled";
}

TEST(TelnetCodec, LineSettingsWaitForTheOptionAndOnlyChangesAreSentAgain) {
    TelnetCodec codec = Started();
    Bytes out;
    codec.setLine(Line(4800), FlowControl::None, out);
    codec.setModemLines(true, true, out);
    EXPECT_TRUE(out.empty()) << "nothing before the server takes the option";

    Bytes opening = Ser2netOpening;
    codec.decode(opening.data(), opening.size(), out);
    EXPECT_EQ(out, Cat({B({Iac, Dont, 1}), LineCommands(0, 0, 0x12, 0xc0, NoFlowControl, 0),
                        ComPortCommand(SetControl, {DtrOn}), ComPortCommand(SetControl, {RtsOn})}));

    out.clear();
    codec.setLine(Line(4800), FlowControl::None, out);
    codec.setModemLines(true, true, out);
    EXPECT_TRUE(out.empty()) << "the same again is not sent";

    codec.setModemLines(true, false, out);
    EXPECT_EQ(out, ComPortCommand(SetControl, {RtsOff}));
    out.clear();
    // 511 baud: a value byte of 255 is doubled.
    codec.setLine(Line(511), FlowControl::RtsCts, out);
    EXPECT_EQ(out, Cat({ComPortCommand(SetBaudRate, {0, 0, 1, Iac, Iac}),
                        ComPortCommand(SetDataSize, {8}), ComPortCommand(SetParity, {1}),
                        ComPortCommand(SetStopSize, {1}),
                        ComPortCommand(SetControl, {HardwareFlowControl}),
                        ComPortCommand(SetModemStateMask, {Cts | CtsDelta})}));
    out.clear();
    LineSettings framed = Line(1200);
    framed.dataBits = 7;
    framed.parity = 'E';
    framed.stopBits = 2;
    codec.setLine(framed, FlowControl::XonXoff, out);
    EXPECT_EQ(
        out, Cat({ComPortCommand(SetBaudRate, {0, 0, 0x04, 0xb0}), ComPortCommand(SetDataSize, {7}),
                  ComPortCommand(SetParity, {3}), ComPortCommand(SetStopSize, {2}),
                  ComPortCommand(SetControl, {XonXoffFlowControl}),
                  ComPortCommand(SetModemStateMask, {0})}));
}

TEST(TelnetCodec, AServerWithoutTheOptionNeverGetsItsCommands) {
    TelnetCodec codec = Started();
    Bytes out, refusal = B({Iac, Dont, ComPort});
    codec.decode(refusal.data(), refusal.size(), out);
    EXPECT_TRUE(codec.comPortAnswered());
    codec.setLine(Line(9600), FlowControl::RtsCts, out);
    codec.setModemLines(true, true, out);
    EXPECT_TRUE(out.empty());
}

TEST(TelnetCodec, OutputIsHeldWhileCtsIsLowWithHardwareFlowOrWhileTheServerSuspends) {
    const Bytes ctsLow = ComPortCommand(ServerOffset + NotifyModemState, {CtsDelta});
    const Bytes ctsHigh = ComPortCommand(ServerOffset + NotifyModemState, {Cts | CtsDelta});
    const Bytes suspend = ComPortCommand(ServerOffset + FlowControlSuspend, {});
    const Bytes resume = ComPortCommand(ServerOffset + FlowControlResume, {});
    struct Case {
        const char* what;
        FlowControl flow;
        Bytes received;
        bool held;
    } cases[] = {
        {"CTS low, hardware flow", FlowControl::RtsCts, ctsLow, true},
        {"CTS low and high again", FlowControl::RtsCts, Cat({ctsLow, ctsHigh}), false},
        {"CTS low without hardware flow", FlowControl::None, ctsLow, false},
        {"CTS low with XON/XOFF", FlowControl::XonXoff, ctsLow, false},
        {"suspended", FlowControl::None, suspend, true},
        {"suspended and resumed", FlowControl::None, Cat({suspend, resume}), false},
        {"CTS high but suspended", FlowControl::RtsCts, Cat({ctsHigh, suspend}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelnetCodec codec = Connected();
        Bytes out, received = c.received;
        codec.setLine(Line(9600), c.flow, out);
        EXPECT_FALSE(codec.holdsOutput()) << "CTS counts as high until told";
        EXPECT_EQ(codec.decode(received.data(), received.size(), out), 0u);
        EXPECT_EQ(codec.holdsOutput(), c.held);
    }
}

} // namespace vektnc
