// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The KPC-3 (or KPC-2) command interpreter: what the TNC answers on its serial line in command
// and converse mode, over an air that carries its links and frames (kpc3/air.h). Time comes in
// from outside (milliseconds on a steady clock), so it runs the same under test as in a program.

#include "kpc3/air.h"
#include "kpc3/mailbox.h"
#include "kpc3/settings.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vektnc::kpc3 {

class TerminalOutput {
public:
    virtual ~TerminalOutput() = default;
    virtual void toTerminal(std::string_view bytes) = 0;
};

// Where the two differ: the KPC-3 has its personal mailbox at MYCALL-1 and answers EH? to the
// KPC-2's mailbox commands PBLIST, PBREAD and PBKILL; the KPC-2 takes those at the prompt.
enum class Model { Kpc3, Kpc2 };

struct Options {
    std::string mycall = "N0CALL";
    // Converse text without CR goes out after this pause, as PACTIME does (assumed: 1 s).
    int pactimeMs = 1000;
    Model model = Model::Kpc3;
    // Local date and time for the heard lists and CSTAMP; the machine's when left empty.
    std::function<std::tm()> localTime;
};

class Interpreter : public AirEvents {
public:
    Interpreter(Options options, TerminalOutput& output, Air& air);

    // Gives the air the settings and the call; before anything else reaches the air.
    void start();
    void signOn();
    void fromTerminal(std::string_view bytes, std::int64_t now);
    void tick(std::int64_t now);
    // Sends the beacon text to BEACON now, whatever BEACON's interval.
    void beaconNow();
    // When tick() next has something to do; -1 for never.
    std::int64_t nextDeadline() const;
    // A link's air holds more frames than MAXFRAME: the terminal is to wait, as a KPC-3 holds
    // it when its buffer fills.
    bool holdsTerminal() const;

    const std::string& mycall() const { return settings_.value("MYCALL"); }
    Settings& settings() { return settings_; }

    // AirEvents.
    void registered(std::string_view call, bool accepted) override;
    void linkUp(const Link& link) override;
    void linkDown(const Link& link, LinkEnd why) override;
    void incoming(const Link& link, const Path& via) override;
    void received(const Link& link, std::string_view data) override;
    void heard(const HeardFrame& frame) override;
    void outstanding(const Link& link, int frames) override;

private:
    enum class Mode { Command, Converse };
    enum class LinkState { Idle, Connecting, Connected };
    struct Stream {
        LinkState state = LinkState::Idle;
        Link link;
        std::vector<std::string> via;
        bool mailbox = false;
        int outstanding = 0;
    };
    struct Heard {
        std::string call, to;
        Path via;
        std::tm when;
    };
    struct Node {
        std::string alias, call;
        std::tm when;
    };
    // A MYCALL command waiting for the air's answer; what is typed meanwhile waits too. An
    // answer that does not come by `until` is a refusal.
    struct Registration {
        std::string call, old;
        std::size_t argumentsAt;
        std::int64_t until;
    };

    // Typing.
    void typed(std::uint8_t byte);
    void typedStreamLetter(std::uint8_t byte);
    void execute(const std::string& line);
    void sendConverse(const std::string& text);
    void sendOnLink(Stream& stream, std::string_view text);
    // A UI frame by UNPROTO's address (or `to`) and path.
    UnprotoFrame unprotoFrame(std::optional<std::string_view> to, std::string_view data) const;

    // Commands (interpreter_commands.cpp).
    bool runCommand(std::string_view word, std::string_view arguments, std::size_t argumentsAt);
    void commandConnect(std::string_view arguments, std::size_t argumentsAt);
    void commandDisconnect();
    void commandHeard(std::string_view arguments, std::size_t argumentsAt);
    void commandNodes(std::string_view arguments, std::size_t argumentsAt);
    void commandMailbox(std::string_view word, std::string_view arguments, std::size_t argumentsAt);
    void commandDisplay();
    void setOrShow(Setting& setting, std::string_view arguments, std::size_t argumentsAt);
    void setCall(const Setting& setting, std::string_view arguments, std::size_t argumentsAt);
    void wasLine(std::string_view name, const std::string& old);
    void syntaxError(std::size_t offset);
    void scheduleBeacon();
    void settingsChanged();
    void registrationAnswered(bool accepted);
    AirSettings airSettings() const;
    int paclen() const;

    // The air.
    void monitor(const HeardFrame& frame);
    void report(int stream, std::string_view text);
    void dropLink(int stream, std::string_view text);

    // Output.
    void out(std::string_view bytes) { output_.toTerminal(bytes); }
    void line(std::string_view text);
    void prompt() { out("cmd:"); }
    void toStream(int stream, std::string_view bytes);
    std::string stamp() const;
    std::string dateTime(const std::tm& when) const;
    std::string linkName(const Stream& stream) const;
    std::string justHeard() const;
    int findPeer(std::string_view call) const;
    int connectedCount() const;
    int streamCount() const { return settings_.number("MAXUSERS"); }

    Options options_;
    TerminalOutput& output_;
    Air& air_;
    Settings settings_;
    AirSettings told_; // what the air was last given
    Mailbox mailbox_;
    Mode mode_ = Mode::Command;
    std::array<Stream, 26> streams_{};
    int current_ = 0; // the stream typed text goes to
    int shown_ = 0;   // the stream whose output was shown last
    std::string typing_;
    std::int64_t lastTyped_ = 0;
    bool streamLetterNext_ = false;
    std::optional<Registration> registering_;
    std::string waiting_; // typed while a registration is answered
    std::int64_t now_ = 0;
    std::int64_t nextBeacon_ = -1;
    std::vector<Heard> heard_; // newest first
    std::vector<Node> nodes_;
};

} // namespace vektnc::kpc3
