#pragma once
// The simulated KPC-3 (or KPC-2): what it answers on its serial line in command and converse
// mode, and what it puts on the air. Time comes in from outside (milliseconds on a steady clock),
// so the whole TNC runs the same under test as in the program.

#include "frame.h"
#include "mailbox.h"
#include "settings.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tncsim {

class TncOutput {
public:
    virtual ~TncOutput() = default;
    virtual void toTerminal(std::string_view bytes) = 0;
    virtual void toAir(const Frame& frame) = 0;
};

// Where the two differ: the KPC-3 has its personal mailbox at MYCALL-1 and answers EH? to the
// KPC-2's mailbox commands PBLIST, PBREAD and PBKILL; the KPC-2 takes those at the prompt.
enum class TncModel { Kpc3, Kpc2 };

struct TncOptions {
    std::string mycall = "N0CALL";
    int retryMs = 4000; // a connect nobody answers fails after this long
    // Converse text without CR goes out after this pause, as PACTIME does (assumed: 1 s).
    int pactimeMs = 1000;
    TncModel model = TncModel::Kpc3;
    // Local date and time for the heard lists and CSTAMP.
    std::function<std::tm()> localTime = [] {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return tm;
    };
};

class Tnc {
public:
    Tnc(TncOptions options, TncOutput& output);

    void signOn();
    void fromTerminal(std::string_view bytes, std::int64_t now);
    void fromAir(const Frame& frame, std::int64_t now);
    void tick(std::int64_t now);
    // Sends the beacon text to BEACON now, whatever BEACON's interval.
    void beaconNow();
    // When tick() next has something to do; -1 for never.
    std::int64_t nextDeadline() const;

    const std::string& mycall() const { return settings_.value("MYCALL"); }

private:
    enum class Mode { Command, Converse };
    enum class LinkState { Idle, Connecting, Connected };
    struct Stream {
        LinkState state = LinkState::Idle;
        std::string peer;
        std::string via;
        bool mailbox = false;
        std::int64_t deadline = 0;
    };
    struct Heard {
        std::string call, to, via;
        std::tm when;
    };
    struct Node {
        std::string alias, call;
        std::tm when;
    };

    // Typing.
    void typed(std::uint8_t byte);
    void typedStreamLetter(std::uint8_t byte);
    void execute(const std::string& line);
    void sendConverse(const std::string& text);

    // Commands (tnc_commands.cpp).
    bool runCommand(std::string_view word, std::string_view arguments, std::size_t argumentsAt);
    void commandConnect(std::string_view arguments, std::size_t argumentsAt);
    void commandDisconnect();
    void commandHeard(std::string_view arguments, std::size_t argumentsAt);
    void commandNodes(std::string_view arguments, std::size_t argumentsAt);
    void commandMailbox(std::string_view word, std::string_view arguments, std::size_t argumentsAt);
    void commandDisplay();
    void setOrShow(Setting& setting, std::string_view arguments, std::size_t argumentsAt);
    void syntaxError(std::size_t offset);
    void scheduleBeacon();

    // The air.
    void linkFrame(const Frame& frame);
    void monitor(const Frame& frame);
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

    TncOptions options_;
    TncOutput& output_;
    Settings settings_;
    Mailbox mailbox_;
    Mode mode_ = Mode::Command;
    std::array<Stream, 26> streams_{};
    int current_ = 0; // the stream typed text goes to
    int shown_ = 0;   // the stream whose output was shown last
    std::string typing_;
    std::int64_t lastTyped_ = 0;
    bool streamLetterNext_ = false;
    std::int64_t now_ = 0;
    std::int64_t nextBeacon_ = -1;
    std::vector<Heard> heard_; // newest first
    std::vector<Node> nodes_;
};

} // namespace tncsim
