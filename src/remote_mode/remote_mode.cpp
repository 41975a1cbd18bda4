// SPDX-License-Identifier: GPL-2.0-or-later
#include "remote_mode/remote_mode.h"

#include "alerts/signalling.h"
#include "platform/terminal/keys.h"
#include "received/received_path.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/connection_reports.h"

#include <array>
#include <string>
#include <utility>

namespace vektnc {

namespace {
constexpr char CarriageReturn = '\r';

// Every line that remote mode sends ends in a lone CR: `lines` are sent in order, each
// followed by CR, and an empty one is a CR alone.
void sendLines(Context& ctx, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        ctx.com.comWriteString(ctx.port(), line);
        ctx.com.comWriteChar(ctx.port(), CarriageReturn);
    }
}

void showLines(Context& ctx, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) ctx.screen.writeLn(line);
}

std::string greeting(const Context& ctx) {
    return "Hello " + ctx.state.connection.stationName.str() +
           ", Welcome to the VEKTNC Remote Mode";
}

void greet(Context& ctx) {
    ctx.screen.textColor(PcColour::Yellow);
    const std::string text = greeting(ctx);
    sendLines(ctx, {text});
    ctx.screen.writeLn(text);
}

constexpr std::array<std::string_view, 4> CommandLines{
    "   /HELP                This Help Screen",
    "   /INFO                Station Information",
    "   /VER                 Information about this version of VEKTNC",
    "   /PAGE                Page the system operator.",
};

void answerHelp(Context& ctx) {
    const std::string hello = "Hello " + ctx.state.connection.stationName.str() + ",";
    const std::initializer_list<std::string_view> lines{hello,
                                                        "",
                                                        "Your commands available . . .",
                                                        "",
                                                        CommandLines[0],
                                                        CommandLines[1],
                                                        CommandLines[2],
                                                        CommandLines[3],
                                                        ""};
    sendLines(ctx, lines);
    showLines(ctx, lines);
}

void answerInfo(Context& ctx) {
    const std::initializer_list<std::string_view> lines{
        "Information", "===========", "This station is using the KORVAN TNC Packet Terminal", ""};
    sendLines(ctx, lines);
    showLines(ctx, lines);
}

void answerVersion(Context& ctx) {
    const std::string station = ctx.config.OwnCallsign.str() +
                                " Station Using The KORVAN TNC Packet Terminal " +
                                ctx.state.versionText.str();
    const std::string compiled = "Compiled on " + ctx.state.buildDateText.str();
    const std::initializer_list<std::string_view> lines{
        "Verson Information", "==================", "", station, compiled, ""};
    sendLines(ctx, lines);
    showLines(ctx, lines);
}

void enterRemoteMode(Context& ctx) {
    ctx.com.comWriteChar(ctx.port(), 3); // Ctrl-C: the TNC to command mode
    ctx.com.comWriteChar(ctx.port(), CarriageReturn);
    sendLines(ctx, {"MONITOR OFF", "USERS 1", "RING OFF"});
    Screen& screen = ctx.screen;
    screen.textColor(PcColour::LightRed);
    screen.clrScr();
    if (ctx.state.connection.connected) {
        sendLines(ctx, {"CONV"});
        screen.writeLn(" Already Connected!");
        greet(ctx);
    } else {
        screen.writeLn(" Waiting . . . ");
    }
    screen.textColor(PcColour::LightGreen);
}

// One pass's key: read and dropped; true for Esc. An extended key is read whole, so that its
// scan code cannot pass for Esc.
bool takeKey(Context& ctx) {
    if (!ctx.loopKeyPressed()) return false;
    const std::uint8_t key = ctx.readKey();
    if (key == Key::Extended) ctx.readKey();
    ctx.screen.textColor(PcColour::LightGreen);
    return key == Key::Esc;
}

// What a station sends, in remote mode: shown as it is (the signalling bytes too: here they
// mean nothing), and each line scanned for the reports and the four commands at every
// position, in the order of their positions. The lines go to no recorder.
class RemoteReception : public ReceivedHandler {
public:
    PcColour colour(const Context&) const override { return PcColour::LightGreen; }
    bool signal(Context&, std::uint8_t) override { return true; }
    void line(Context& ctx, std::string_view text) override {
        ForEachReportWindow(text, [&](std::string_view window) {
            if (window.starts_with(ConnectReport)) {
                NoteConnectReport(ctx, window);
                greet(ctx);
                ctx.screen.textColor(PcColour::LightGreen);
            }
            if (window.starts_with(DisconnectReport)) NoteDisconnectReport(ctx);
            if (window.starts_with("/HELP")) answerHelp(ctx);
            if (window.starts_with("/INFO")) answerInfo(ctx);
            if (window.starts_with("/VER")) answerVersion(ctx);
            if (window.starts_with("/PAGE")) PageAlert(ctx);
        });
    }
};

// A loop's handler in force while it lives, the one before it back afterwards.
class ReceptionInForce {
public:
    ReceptionInForce(Context& ctx, ReceivedHandler& handler)
        : ctx_(ctx), outer_(std::exchange(ctx.reception, &handler)) {}
    ~ReceptionInForce() { ctx_.reception = outer_; }
    ReceptionInForce(const ReceptionInForce&) = delete;
    ReceptionInForce& operator=(const ReceptionInForce&) = delete;

private:
    Context& ctx_;
    ReceivedHandler* outer_;
};
} // namespace

void RemoteMode(Context& ctx, const LoopWork& loop) {
    // In force from the first write: a write that waits for the TNC takes what arrives as the
    // mode does.
    RemoteReception reception;
    const ReceptionInForce inForce(ctx, reception);
    enterRemoteMode(ctx);
    for (;;) {
        loop.periodic();
        const bool esc = takeKey(ctx);
        // One byte a pass, as the mode reads the line; whether a byte waits decides, not its
        // value (a received NUL is a byte, dropped as the main loop drops it).
        const bool received = TakeReceived(ctx, 1, reception) > 0;
        if (esc) break;
        if (received) {
            ctx.presentIfDue();
        } else if (!ctx.loopKeyPressed()) {
            loop.waitForWork();
        }
    }
    ctx.com.comWriteChar(ctx.port(), CarriageReturn);
}

} // namespace vektnc
