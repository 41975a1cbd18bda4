// SPDX-License-Identifier: GPL-2.0-or-later
// The first-run dialogue: nine questions in one pop-up, then VEKTNC.CFG is written.

#include "config/config_file.h"
#include "platform/com_ports/port_probe.h"
#include "platform/events/program_end.h"
#include "platform/filesystem/files.h"
#include "platform/terminal/keys.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace vektnc {

namespace {
constexpr PcColour QuestionColour = PcColour::LightCyan;
constexpr PcColour AnswerColour = PcColour::LightBlue;

// The setup is left with Esc (or Ctrl-C, or Alt-X) at any question: nothing is written, a line
// says so, and the program ends with exit code 0.
[[noreturn]] void leaveSetup(Context& ctx) {
    ClosePopup(ctx.screen);
    RestoreTerminalWindow(ctx.screen);
    ctx.screen.clrScr();
    ctx.screen.textColor(PcColour::Yellow);
    ctx.screen.writeLn(std::string("Setup left: ") + ConfigFileName +
                       " was not written. Start VEKTNC again to set it up.");
    ctx.endKeepingScreen(0);
}

// The keys of the setup's questions, with the ways out taken first.
class SetupKeys : public Keyboard {
public:
    explicit SetupKeys(Context& ctx) : ctx_(ctx) {}
    bool keyPressed() override { return scan_ != 0 || ctx_.keys.keyPressed(); }
    std::uint8_t readKey() override {
        if (scan_ != 0) return std::exchange(scan_, 0);
        const std::uint8_t key = ctx_.keys.readKey();
        if (key == Key::Esc || key == Key::Ctrl('C')) leaveSetup(ctx_);
        if (key == Key::Extended) {
            scan_ = ctx_.keys.readKey();
            if (scan_ == Scan::AltX) leaveSetup(ctx_);
        }
        return key;
    }

private:
    Context& ctx_;
    std::uint8_t scan_ = 0; // the scan code of an extended key, handed out next
};

// Starts a question: the interior cleared (but for the first), the text in light cyan.
void ask(Context& ctx, std::string_view question, bool clear = true) {
    if (clear) ctx.screen.clrScr();
    ctx.screen.textColor(QuestionColour);
    ctx.screen.write(question);
}

// Waits for one of the function keys F1 to F`count`; returns its index.
int readFunctionKey(Keyboard& keys, int count) {
    for (;;) {
        if (keys.readKey() != Key::Extended) continue;
        const int scan = keys.readKey();
        if (scan >= Scan::F1 && scan < Scan::F1 + count) return scan - Scan::F1;
    }
}

// Key lines " [F1] label" ..., then waits for one of those function keys; returns its index.
int askFunctionKey(Context& ctx, Keyboard& keys, std::initializer_list<std::string_view> labels) {
    ctx.screen.writeLn();
    int n = 1;
    for (std::string_view label : labels) {
        ctx.screen.write(" ");
        WriteKeyLabel(ctx.screen, std::string("F").append(std::to_string(n++)), label);
    }
    return readFunctionKey(keys, static_cast<int>(labels.size()));
}

// The port question's key lines, each port's device and state beside its label where the
// serial back end can tell them: " [F1] Com 1 ttyUSB0 busy (minicom)". The device gives way
// (its start cut, ".." in front, or left out) so that the line stays within the pop-up.
int askPort(Context& ctx, Keyboard& keys) {
    // The interior is 35 columns; a line that filled it would wrap before its end.
    constexpr std::size_t Room = 35 - 1 - std::string_view(" [F1] Com 1").size();
    ctx.screen.writeLn();
    for (int port = 1; port <= 4; ++port) {
        const std::string number = std::to_string(port);
        ctx.screen.write(" ");
        const std::optional<PortProbe> probe = ctx.platform.serial.probePort(port);
        if (!probe) {
            WriteKeyLabel(ctx.screen, "F" + number, " Com " + number);
            continue;
        }
        const std::string state = std::string(" ").append(PortProbeText(*probe, false));
        std::string device =
            probe->device.starts_with("/dev/") ? probe->device.substr(5) : probe->device;
        const std::size_t fits = Room > state.size() + 1 ? Room - state.size() - 1 : 0;
        if (device.size() > fits)
            device = fits > 2 ? ".." + device.substr(device.size() + 2 - fits) : std::string();
        if (!device.empty()) device = std::string(" ").append(device);
        const PcColour stateColour =
            probe->state == PortProbe::State::There || probe->state == PortProbe::State::Network
                ? PcColour::LightGreen
            : probe->state == PortProbe::State::Busy ? PcColour::Yellow
                                                     : PcColour::LightRed;
        WriteKeyLabel(ctx.screen, "F" + number, " Com " + number,
                      {{PcColour::LightGrey, device}, {stateColour, state}});
    }
    return readFunctionKey(keys, 4);
}

// Any key, but those that would break the file's line structure: CR and LF end line 4 early
// (every later line moves up one), Ctrl-Z ends the file there. An extended key gives 0.
std::uint8_t readStreamSwitchKey(Keyboard& keys) {
    for (;;) {
        const std::uint8_t key = keys.readKey();
        if (key == Key::Extended) {
            keys.readKey();
            return key;
        }
        if (key != '\r' && key != '\n' && key != 26) return key;
    }
}

std::string answerLine(Context& ctx, Keyboard& keys) {
    ctx.screen.textColor(AnswerColour);
    return ReadLine(ctx.screen, keys);
}

// Writes the file next to the old one and renames it over, so that a failed write leaves any
// old file as it was.
void writeConfigFile(const TerminalConfig& config) {
    const std::string target = ResolveFileName(ConfigFileName);
    const std::string scratch = "." + target + ".new";
    OutputFile file = OutputFile::open(scratch, OutputFile::Mode::Create);
    const bool written = file.isOpen() && file.write(ConfigFileText(config)) && file.close();
    int error = file.error();
    if (written) {
        KeepFileMode(target, scratch);
        error = RenameFile(scratch, target);
    }
    if (!written || error != 0) {
        std::remove(scratch.c_str());
        EndProgramWithMessage(error ? error : 5, std::string("Cannot write ") + ConfigFileName +
                                                     ": " + std::strerror(error ? error : 5));
    }
}
} // namespace

void FirstRunSetup(Context& ctx) {
    TerminalConfig& config = ctx.config;
    Screen& screen = ctx.screen;
    SetupKeys keys(ctx);
    OpenPopup(ctx.screen, 5, 5, 41, 12, PopupFrameAttr, 2);

    ask(ctx, " Enter Your Com Port :", false);
    config.ComPort = static_cast<std::int16_t>(1 + askPort(ctx, keys));

    ask(ctx, " Enter Your Baud Rate :");
    static constexpr std::int32_t Speeds[] = {1200, 2400, 4800, 9600};
    config.BaudRate = Speeds[askFunctionKey(ctx, keys, {" 1200", " 2400", " 4800", " 9600"})];

    ask(ctx, " Automatic logging ");
    WriteYesNoChoice(ctx.screen, "] ");
    config.AutoLogging = static_cast<char>(ReadChoiceKey(keys, "YN"));

    ask(ctx, " Enter your callsign : ");
    config.OwnCallsign = UpperCase(answerLine(ctx, keys));

    ask(ctx, " Enter your StreamSw Char :");
    screen.textColor(AnswerColour);
    const std::uint8_t key = readStreamSwitchKey(keys);
    config.StreamSwChar = static_cast<char>(key);
    screen.write(key);
    screen.writeLn();

    ask(ctx, " What kind of TNC do you have :");
    config.TncType =
        askFunctionKey(ctx, keys, {" KPC-2", " KPC-3", " KPC-4", " Other"}) == 0 ? "KPC2" : "KPC3";

    ask(ctx, " What is the filename of");
    screen.writeLn();
    screen.write(" your editor to use : ");
    config.EditorName = UpperCase(answerLine(ctx, keys));

    ask(ctx, " Screen Blanker Delay (Minutes)? ");
    const long minutes = std::strtol(answerLine(ctx, keys).c_str(), nullptr, 10);
    config.BlankerMinutes = static_cast<std::int16_t>(std::clamp(minutes, 0L, 32767L));

    ask(ctx, " What callbook do you have :");
    static constexpr const char* Callbooks[] = {"SAM", "BUCKMASTER", "NONE"};
    config.Callbook = Callbooks[askFunctionKey(ctx, keys, {" SAM", " Buckmaster", " None"})];

    config.TypedColourName = "LIGHTMAGENTA";
    config.ReceivedColourName = "LIGHTCYAN";
    writeConfigFile(config);
    config.TypedColour = PcColour::LightMagenta;
    config.ReceivedColour = PcColour::LightCyan;
    config.MailboxCallsign = config.OwnCallsign.str() + "-1";
    ClosePopup(ctx.screen);
}

} // namespace vektnc
