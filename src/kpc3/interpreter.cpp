// SPDX-License-Identifier: GPL-2.0-or-later
#include "kpc3/interpreter.h"

#include "kpc3/monitor_form.h"
#include "kpc3/texts.h"
#include "text/text_case.h"

#include <algorithm>
#include <cstdio>

namespace vektnc::kpc3 {

namespace {
// Runs the terminal side and the air side of the TNC as one state machine. Typed bytes gather into
// a line, which is executed as a command in command mode and sent to the current stream in
// converse mode; air events change the stream table and print reports. Both sides share the
// streams, the mode and the half-typed line, and an air may call back from inside a request, so
// state is updated before the air is called. Nothing here reads the steady clock: the pause,
// beacon and registration deadlines are measured against the time callers pass in, and tick acts
// on them.
constexpr std::size_t LineLimit = 256;
constexpr std::uint8_t CtrlC = 3;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Delete = 127;
// The heard lists keep this many stations, the newest (assumed; a channel of many stations
// cannot grow them without end).
constexpr std::size_t HeardLimit = 50;

// Every CR the TNC prints is followed by LF (AUTOLF on).
std::string autoLf(std::string_view text) {
    // Works on one call's bytes alone: "a\rb" becomes "a\r\nb", and an LF already in the text is
    // kept as it is.
    std::string shown;
    for (const char c : text) {
        shown.push_back(c);
        if (c == '\r') shown.push_back('\n');
    }
    return shown;
}
} // namespace

// The settings and the mailbox are built from options_.mycall, not from the moved-from parameter,
// which relies on options_ being declared before them. The output and the air are held by
// reference and must outlive the interpreter.
Interpreter::Interpreter(Options options, TerminalOutput& output, Air& air)
    : options_(std::move(options)), output_(output), air_(air), settings_(options_.mycall),
      mailbox_(options_.mycall) {
    if (!options_.localTime)
        options_.localTime = [] {
            const std::time_t now = std::time(nullptr);
            return *std::localtime(&now);
        };
}

void Interpreter::start() {
    // told_ is filled first so that settingsChanged later has a true record of what the air holds.
    told_ = airSettings();
    air_.configure(told_);
    air_.registerCall(mycall());
    scheduleBeacon();
}

void Interpreter::signOn() {
    line(options_.model == Model::Kpc2 ? texts::SignOnKpc2 : texts::SignOnKpc3);
    prompt();
}

void Interpreter::line(std::string_view text) {
    out(text);
    out(texts::Eol);
}

void Interpreter::toStream(int stream, std::string_view bytes) {
    // The marker is printed only when the output moves to another stream: text for stream 1 after
    // stream 0 is preceded by "|B", and more text for stream 1 has no marker.
    if (stream != shown_) {
        out(std::string("|") + static_cast<char>('A' + stream));
        shown_ = stream;
    }
    out(bytes);
}

std::string Interpreter::dateTime(const std::tm& when) const {
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, so month 0 prints as 01 and year 126 as 26.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", when.tm_mon + 1, when.tm_mday,
                  when.tm_year % 100, when.tm_hour, when.tm_min, when.tm_sec);
    return text;
}

std::string Interpreter::stamp() const {
    // The trailing space belongs to the stamp, so callers can put it before a text without asking
    // whether CSTAMP is on.
    return settings_.on("CSTAMP") ? dateTime(options_.localTime()) + " " : std::string();
}

std::string Interpreter::linkName(const Stream& stream) const {
    const std::string call = UpperCase(stream.link.remote);
    return stream.via.empty() ? call : call + std::string(texts::Via) + CallList(stream.via);
}

// Every stream: a link on a stream above a lowered MAXUSERS goes on until it ends.
int Interpreter::findPeer(std::string_view call) const {
    // Only the remote call is compared, and the lowest matching stream wins. Idle streams are
    // passed over, so a link already cleared is no longer found; -1 means no match.
    for (int i = 0; i < static_cast<int>(streams_.size()); ++i)
        if (streams_[i].state != LinkState::Idle && SameCall(streams_[i].link.remote, call))
            return i;
    return -1;
}

int Interpreter::connectedCount() const {
    // Mailbox sessions use no air, so they neither count against USERS nor silence the monitor.
    return static_cast<int>(std::count_if(streams_.begin(), streams_.end(), [](const Stream& s) {
        return s.state == LinkState::Connected && !s.mailbox;
    }));
}

int Interpreter::paclen() const {
    const int paclen = settings_.number("PACLEN");
    // PACLEN 0 stands for 256 bytes. The mapping also keeps the step in sendOnLink from being
    // zero, which would loop without end.
    return paclen == 0 ? 256 : paclen;
}

bool Interpreter::holdsTerminal() const {
    const int maxframe = settings_.number("MAXFRAME");
    return std::any_of(streams_.begin(), streams_.end(), [&](const Stream& s) {
        // With MAXFRAME 4, a link holding 4 frames lets the terminal go on and a fifth holds it.
        return s.state == LinkState::Connected && s.outstanding > maxframe;
    });
}

AirSettings Interpreter::airSettings() const {
    AirSettings air;
    air.monitor = settings_.on("MONITOR");
    air.frack = settings_.number("FRACK");
    air.resptime = settings_.number("RESPTIME");
    air.check = settings_.number("CHECK");
    air.retry = settings_.number("RETRY");
    air.maxframe = settings_.number("MAXFRAME");
    // The raw value goes out, 0 included, since AirSettings defines 0 as 256 itself.
    air.paclen = settings_.number("PACLEN");
    air.txdelay = settings_.number("TXDELAY");
    air.persist = settings_.number("PERSIST");
    air.slottime = settings_.number("SLOTTIME");
    air.txtail = settings_.number("TXTAIL");
    air.fulldup = settings_.on("FULLDUP");
    return air;
}

void Interpreter::settingsChanged() {
    const AirSettings now = airSettings();
    // Called after any successful setting, but the air hears of it only when one of its own values
    // differs.
    if (now == told_) return;
    told_ = now;
    air_.configure(told_);
}

// ---- typing -------------------------------------------------------------------------------

void Interpreter::fromTerminal(std::string_view bytes, std::int64_t now) {
    now_ = now;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Tested for each byte, because a CR in the middle of the block may run MYCALL. The bytes
        // from that point on are kept and replayed once the air has answered.
        if (registering_) {
            waiting_.append(bytes.substr(i));
            return;
        }
        typed(static_cast<std::uint8_t>(bytes[i]));
    }
}

void Interpreter::typedStreamLetter(std::uint8_t byte) {
    // Cleared before the letter is judged, so a bad letter uses up the switch too and the next
    // byte is ordinary text.
    streamLetterNext_ = false;
    // Either case will do: 'c' and 'C' both give stream 2. The letter must lie below MAXUSERS.
    const int letter = std::toupper(byte) - 'A';
    if (letter < 0 || letter >= streamCount()) {
        out(texts::Eol);
        line(texts::InvalidStream);
        if (mode_ == Mode::Command) prompt();
        return;
    }
    current_ = letter;
    // The user named this stream, so its next output needs no marker.
    shown_ = letter;
}

void Interpreter::typed(std::uint8_t byte) {
    const bool echo = settings_.on("ECHO");
    if (streamLetterNext_) return typedStreamLetter(byte);
    // Tested ahead of the control characters and the text, so the switch character is neither
    // echoed nor stored.
    if (byte == static_cast<std::uint8_t>(settings_.value("STREAMSW")[0])) {
        streamLetterNext_ = true;
        return;
    }
    switch (byte) {
    case CtrlC:
        // Returns to the prompt without touching the link; the unfinished line is thrown away.
        typing_.clear();
        mode_ = Mode::Command;
        out(texts::Eol);
        prompt();
        return;
    case Backspace:
    case Delete:
        if (typing_.empty()) return;
        typing_.pop_back();
        if (echo) out("\b \b");
        return;
    case '\n': return; // a line ends at CR; the LF a terminal adds is not text
    case '\r': {
        if (echo) out(texts::Eol);
        std::string text;
        // The line is moved out first. Commands and air callbacks may clear typing_, while execute
        // works with views into this text.
        text.swap(typing_);
        if (mode_ == Mode::Command)
            execute(text);
        else
            sendConverse(text + "\r");
        return;
    }
    default:
        if (echo) out(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        // Each character restarts the pause after which tick sends converse text that has no CR.
        lastTyped_ = now_;
        if (mode_ == Mode::Command) {
            // Characters beyond the limit are not stored, though the line still runs at CR.
            if (typing_.size() < LineLimit) typing_.push_back(static_cast<char>(byte));
            return;
        }
        typing_.push_back(static_cast<char>(byte));
        // A full packet goes out at once, without waiting for CR or the pause.
        if (typing_.size() >= static_cast<std::size_t>(paclen())) {
            sendConverse(typing_);
            typing_.clear();
        }
    }
}

void Interpreter::sendOnLink(Stream& stream, std::string_view text) {
    const auto piece = static_cast<std::size_t>(paclen());
    // With a packet length of 128, 300 bytes go out as 128, 128 and 44. Empty text sends nothing.
    for (std::size_t at = 0; at < text.size(); at += piece)
        air_.send(stream.link, text.substr(at, piece));
}

void Interpreter::sendConverse(const std::string& text) {
    Stream& stream = streams_[current_];
    // A link still being set up counts as unconnected here, so its text goes out as a UI frame.
    if (stream.state != LinkState::Connected) {
        air_.sendUnproto(unprotoFrame(std::nullopt, text));
        return;
    }
    if (!stream.mailbox) return sendOnLink(stream, text);
    bool bye = false;
    std::string_view command = text;
    // The mailbox takes a bare command, so the CR that typed adds for the air is removed again.
    if (!command.empty() && command.back() == '\r') command.remove_suffix(1);
    const std::string answer = mailbox_.command(command, bye, justHeard());
    if (!bye) return out(answer);
    // The session has no link on the air to end, so clearing the stream is all it takes.
    stream = Stream{};
    mode_ = Mode::Command;
    line(stamp() + std::string(texts::Disconnected));
    prompt();
}

void Interpreter::execute(const std::string& text) {
    // Offsets are kept relative to the whole typed line so that an error can point at the right
    // column. In "  MH LONG" the word starts at 2 and the arguments at 5; in "MH" the arguments
    // are empty at 2, since min turns npos into the end of the line.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return prompt();
    const std::size_t wordEnd = std::min(text.find(' ', start), text.size());
    const std::string_view word = std::string_view(text).substr(start, wordEnd - start);
    std::size_t argumentsAt = std::min(text.find_first_not_of(' ', wordEnd), text.size());
    std::string_view arguments = std::string_view(text).substr(argumentsAt);
    while (!arguments.empty() && arguments.back() == ' ') arguments.remove_suffix(1);
    // False means that no command or setting has this name, so the mark goes under the word
    // itself. On true the command has already given its own answer.
    if (!runCommand(word, arguments, argumentsAt)) syntaxError(start);
}

void Interpreter::syntaxError(std::size_t offset) {
    // The offset counts from the start of the typed line, which stands after the prompt on the
    // screen; the prompt's width is added so that "$" lands under the character at that offset.
    line(std::string(texts::Prompt.size() + offset, ' ') + "$");
    line(texts::Eh);
    prompt();
}

// ---- the air ------------------------------------------------------------------------------

void Interpreter::registered(std::string_view call, bool accepted) {
    // Answers nobody waits for are ignored: the one to the registration in start, the one to
    // putting the old call back, and one that comes after the deadline.
    if (registering_ && SameCall(call, registering_->call)) registrationAnswered(accepted);
}

void Interpreter::registrationAnswered(bool accepted) {
    // Copied because reset destroys the original, and its call, old value and offset are still
    // needed below.
    const Registration done = *registering_;
    registering_.reset();
    if (accepted) {
        settings_.find("MYCALL")->value = done.call;
        wasLine("MYCALL", done.old);
        prompt();
    } else {
        // The air keeps the call it had.
        air_.registerCall(mycall());
        syntaxError(done.argumentsAt);
    }
    std::string waiting;
    // Emptied before the replay: the waiting text may hold another MYCALL, which starts a new wait
    // and stores the rest in waiting_ again.
    waiting.swap(waiting_);
    fromTerminal(waiting, now_);
}

void Interpreter::report(int stream, std::string_view text) {
    toStream(stream, stamp() + std::string(text) + std::string(texts::Eol));
}

void Interpreter::dropLink(int stream, std::string_view text) {
    // Cleared before the report, so the stream is already free when the text appears.
    streams_[stream] = Stream{};
    report(stream, text);
    if (stream == current_) {
        mode_ = Mode::Command;
        // Half-typed converse text must not become the start of a command. Links on other streams
        // end without disturbing the mode or the typing.
        typing_.clear();
        prompt();
    }
}

void Interpreter::linkUp(const Link& link) {
    const int stream = findPeer(link.remote);
    // Only a stream that asked for the link is raised, so a repeated event does not report twice.
    if (stream < 0 || streams_[stream].state != LinkState::Connecting) return;
    streams_[stream].state = LinkState::Connected;
    report(stream, std::string(texts::Connected) + linkName(streams_[stream]));
    if (stream == current_) mode_ = Mode::Converse;
}

void Interpreter::linkDown(const Link& link, LinkEnd why) {
    const int stream = findPeer(link.remote);
    // An unknown peer includes a link the user has just disconnected, whose stream is already
    // cleared and reported.
    if (stream < 0 || streams_[stream].mailbox) return;
    // The reason is printed before dropLink, which wipes the remote call it names.
    if (why == LinkEnd::Busy)
        report(stream,
               "*** " + UpperCase(streams_[stream].link.remote) + std::string(texts::BusySuffix));
    else if (why == LinkEnd::RetryExceeded)
        report(stream, texts::RetryExceeded);
    dropLink(stream, texts::Disconnected);
}

void Interpreter::incoming(const Link& link, const Path& via) {
    const int stream = findPeer(link.remote);
    // A repeated connect from a linked station is accepted again without a new report.
    if (stream >= 0 && streams_[stream].state == LinkState::Connected) return air_.accept(link);
    if (stream >= 0) {
        // Both stations called at once: the link is up.
        air_.accept(link);
        return linkUp(link);
    }
    int free = -1;
    // Takes the lowest idle stream below MAXUSERS.
    for (int i = 0; i < streamCount() && free < 0; ++i)
        if (streams_[i].state == LinkState::Idle) free = i;
    if (free < 0 || !settings_.on("CONOK") || connectedCount() >= settings_.number("USERS")) {
        air_.refuse(link);
        line(std::string(texts::ConnectRequest) + UpperCase(link.remote));
        return;
    }
    Stream& accepted = streams_[free];
    // The link keeps the air's own names for it: the air knows it by them.
    accepted = Stream{LinkState::Connected, link, {}, false, 0};
    // Filled in before accept, so that an air calling back at once finds the link connected.
    for (const Hop& hop : via) accepted.via.push_back(UpperCase(hop.call));
    air_.accept(link);
    if (settings_.on("RING")) out(texts::Ring);
    report(free, std::string(texts::Connected) + linkName(accepted));
    if (free == current_) mode_ = Mode::Converse;
    const std::string& ctext = settings_.value("CTEXT");
    // CMSG must be exactly "ON" here; any other value sends no text.
    if (settings_.value("CMSG") == "ON" && !ctext.empty()) sendOnLink(accepted, ctext + "\r");
}

void Interpreter::received(const Link& link, std::string_view data) {
    const int stream = findPeer(link.remote);
    // Data for a link that is not up is dropped.
    if (stream >= 0 && streams_[stream].state == LinkState::Connected && !streams_[stream].mailbox)
        toStream(stream, autoLf(data));
}

void Interpreter::outstanding(const Link& link, int frames) {
    const int stream = findPeer(link.remote);
    // Kept for holdsTerminal, which compares it with MAXFRAME.
    if (stream >= 0) streams_[stream].outstanding = frames;
}

void Interpreter::heard(const HeardFrame& frame) {
    if (SameCall(frame.from, mycall())) return;
    const std::tm when = options_.localTime();
    // The station's old entry goes before the new one is put in front, so each call is listed
    // once, newest first.
    std::erase_if(heard_, [&](const Heard& h) { return SameCall(h.call, frame.from); });
    heard_.insert(heard_.begin(), {UpperCase(frame.from), UpperCase(frame.to), frame.via, when});
    // At most one entry is added per frame, so one removal is enough: the 51st station pushes out
    // the one heard longest ago.
    if (heard_.size() > HeardLimit) heard_.pop_back();
    // UI frames belong to no link, so they are monitored even when addressed to our own call.
    const bool unproto = frame.kind == FrameKind::Ui;
    if (unproto && SameCall(frame.to, "NODES")) {
        std::erase_if(nodes_, [&](const Node& n) { return SameCall(n.call, frame.from); });
        std::string alias = frame.data;
        // Line ends are taken out so that the alias prints on one line of the node list.
        std::erase_if(alias, [](char c) { return c == '\r' || c == '\n'; });
        nodes_.insert(nodes_.begin(), {alias, UpperCase(frame.from), when});
        if (nodes_.size() > HeardLimit) nodes_.pop_back();
    }
    // Our own links' frames show as their reports and text.
    if (unproto || !SameCall(frame.to, mycall())) monitor(frame);
}

void Interpreter::monitor(const HeardFrame& frame) {
    // Any connected stream, current or not, silences the monitor; a mailbox session does not.
    if (!settings_.on("MONITOR") || connectedCount() > 0) return;
    const auto header = MonitorHeader(frame, settings_.on("MCOM"), settings_.on("MRESP"));
    if (!header) return;
    std::string text = *header + std::string(texts::Eol);
    if (!frame.data.empty()) {
        text += autoLf(frame.data);
        // Data ending in CR has already got its LF from autoLf; other data needs a line end of its
        // own.
        if (frame.data.back() != '\r') text += texts::Eol;
    }
    out(text);
}

// ---- time ---------------------------------------------------------------------------------

void Interpreter::scheduleBeacon() {
    const int minutes = settings_.number("BEACON");
    // At time 5000 an interval of 10 minutes gives 605000. Zero turns the beacon off, marked by
    // -1.
    nextBeacon_ = minutes > 0 ? now_ + minutes * 60000LL : -1;
}

void Interpreter::tick(std::int64_t now) {
    now_ = now;
    // Silence until the deadline is treated as a refusal, which also releases the typing held back
    // meanwhile.
    if (registering_ && now >= registering_->until) registrationAnswered(false);
    if (mode_ == Mode::Converse && !typing_.empty() && now - lastTyped_ >= options_.pactimeMs) {
        sendConverse(typing_);
        typing_.clear();
    }
    if (nextBeacon_ >= 0 && now >= nextBeacon_) {
        beaconNow();
        // The next interval counts from now, not from the missed deadline, so a late tick sends
        // one beacon rather than a burst.
        scheduleBeacon();
    }
}

void Interpreter::beaconNow() {
    air_.sendUnproto(unprotoFrame("BEACON", settings_.value("BTEXT")));
}

UnprotoFrame Interpreter::unprotoFrame(std::optional<std::string_view> to,
                                       std::string_view data) const {
    // UNPROTO "CQ VIA RELAY,WIDE2-2": the address, and the path that beacons take too.
    std::string_view path = settings_.value("UNPROTO");
    // NextWord takes the address off the path. That must happen even when `to` replaces it, or the
    // test for VIA below would see the address instead.
    UnprotoFrame frame{mycall(), UpperCase(NextWord(path)), {}, std::string(data)};
    if (to) frame.to = *to;
    if (NamesCommand(NextWord(path), "VIA", "V"))
        for (std::string_view digi = NextWord(path); !digi.empty(); digi = NextWord(path))
            frame.via.push_back(UpperCase(digi));
    return frame;
}

std::int64_t Interpreter::nextDeadline() const {
    // A negative value means no deadline yet, so the first one considered replaces it and later
    // ones only if earlier. The conditions mirror those in tick, which acts as soon as the time is
    // reached.
    std::int64_t next = nextBeacon_;
    const auto consider = [&](std::int64_t at) {
        if (next < 0 || at < next) next = at;
    };
    if (mode_ == Mode::Converse && !typing_.empty()) consider(lastTyped_ + options_.pactimeMs);
    if (registering_) consider(registering_->until);
    return next;
}

} // namespace vektnc::kpc3
