/*
 * Acts as the TNC between a terminal and the air. Typed bytes gather in one buffer, which a CR
 * turns into a command or into converse text for the current stream; frames from the air update
 * the heard and node lists, then drive a link or are monitored. Links, typing and beacon share the
 * clock value that fromTerminal(), fromAir() and tick() store on entry, so time moves only through
 * these calls. The caller should call tick() by nextDeadline(), since connect timeouts, PACTIME
 * and beacons are handled there.
 */
#include "tnc.h"

#include "texts.h"

#include <algorithm>
#include <cstdio>

namespace tncsim {

namespace {
constexpr std::size_t LineLimit = 256;
constexpr std::size_t Paclen = 128;
constexpr std::uint8_t CtrlC = 3;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Delete = 127;

// Every CR the TNC prints is followed by LF (AUTOLF on).
std::string autoLf(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        shown.push_back(c);
        if (c == '\r') shown.push_back('\n');
    }
    return shown;
}
} // namespace

Tnc::Tnc(TncOptions options, TncOutput& output)
    : options_(std::move(options)), output_(output), settings_(options_.mycall),
      mailbox_(options_.mycall) {}

void Tnc::signOn() {
    line(options_.model == TncModel::Kpc2 ? texts::SignOnKpc2 : texts::SignOnKpc3);
    prompt();
}

void Tnc::line(std::string_view text) {
    out(text);
    out(texts::Eol);
}

void Tnc::toStream(int stream, std::string_view bytes) {
    // The marker appears only when output changes stream: text for stream 1 after stream 0 starts
    // with "|B", and further text for stream 1 has no marker.
    if (stream != shown_) {
        out(std::string("|") + static_cast<char>('A' + stream));
        shown_ = stream;
    }
    out(bytes);
}

std::string Tnc::dateTime(const std::tm& when) const {
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 109 prints as 09.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", when.tm_mon + 1, when.tm_mday,
                  when.tm_year % 100, when.tm_hour, when.tm_min, when.tm_sec);
    return text;
}

std::string Tnc::stamp() const {
    return settings_.on("CSTAMP") ? dateTime(options_.localTime()) + " " : std::string();
}

std::string Tnc::linkName(const Stream& stream) const {
    return stream.via.empty() ? stream.peer : stream.peer + std::string(texts::Via) + stream.via;
}

int Tnc::findPeer(std::string_view call) const {
    // Streams still connecting match too, which lets linkFrame() find the attempt that an Accept
    // or Busy belongs to.
    for (int i = 0; i < streamCount(); ++i)
        if (streams_[i].state != LinkState::Idle && SameCall(streams_[i].peer, call)) return i;
    return -1;
}

int Tnc::connectedCount() const {
    // Mailbox sessions are left out, so they neither use up USERS nor silence the monitor.
    return static_cast<int>(std::count_if(streams_.begin(), streams_.end(), [](const Stream& s) {
        return s.state == LinkState::Connected && !s.mailbox;
    }));
}

// ---- typing -------------------------------------------------------------------------------

void Tnc::fromTerminal(std::string_view bytes, std::int64_t now) {
    now_ = now;
    for (const char c : bytes) typed(static_cast<std::uint8_t>(c));
}

void Tnc::typedStreamLetter(std::uint8_t byte) {
    streamLetterNext_ = false;
    // Either case works: b and B both give 1, which is valid if MAXUSERS is at least 2.
    const int letter = std::toupper(byte) - 'A';
    if (letter < 0 || letter >= streamCount()) {
        out(texts::Eol);
        line(texts::InvalidStream);
        if (mode_ == Mode::Command) prompt();
        return;
    }
    current_ = letter;
    // Marks the chosen stream as already shown, so its next output carries no marker. The typing
    // buffer is kept, and unfinished text goes to the new stream.
    shown_ = letter;
}

void Tnc::typed(std::uint8_t byte) {
    const bool echo = settings_.on("ECHO");
    // Tested before everything else, so the byte after the switch character is taken as a stream
    // letter even if it is a control character.
    if (streamLetterNext_) return typedStreamLetter(byte);
    if (byte == static_cast<std::uint8_t>(settings_.value("STREAMSW")[0])) {
        streamLetterNext_ = true;
        return;
    }
    switch (byte) {
    case CtrlC:
        // Drops the unfinished line and leaves converse mode; the link itself stays up.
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
        // Empties the buffer before the line is acted on, so the next line starts clean whatever
        // the command does.
        text.swap(typing_);
        if (mode_ == Mode::Command)
            execute(text);
        else
            sendConverse(text + "\r");
        return;
    }
    default:
        if (echo) out(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        // Every character restarts the PACTIME pause that tick() measures.
        lastTyped_ = now_;
        if (mode_ == Mode::Command) {
            // Characters beyond the limit are echoed but not stored; the CR still runs what was
            // kept.
            if (typing_.size() < LineLimit) typing_.push_back(static_cast<char>(byte));
            return;
        }
        typing_.push_back(static_cast<char>(byte));
        // A full packet leaves at once, without waiting for CR or PACTIME.
        if (typing_.size() >= Paclen) {
            sendConverse(typing_);
            typing_.clear();
        }
    }
}

void Tnc::sendConverse(const std::string& text) {
    Stream& stream = streams_[current_];
    // Without a finished connection, converse text goes out as an unconnected frame to the UNPROTO
    // setting, even while a connect is pending.
    if (stream.state != LinkState::Connected) {
        output_.toAir({FrameType::Unproto, mycall(), settings_.value("UNPROTO"), "", text});
        return;
    }
    if (!stream.mailbox) {
        output_.toAir({FrameType::Data, mycall(), stream.peer, stream.via, text});
        return;
    }
    // The mailbox is answered locally and nothing goes on the air. It expects the command without
    // the CR that typed() added.
    bool bye = false;
    std::string_view command = text;
    if (!command.empty() && command.back() == '\r') command.remove_suffix(1);
    const std::string answer = mailbox_.command(command, bye, justHeard());
    if (!bye) return out(answer);
    stream = Stream{};
    mode_ = Mode::Command;
    line(stamp() + std::string(texts::Disconnected));
    prompt();
}

void Tnc::execute(const std::string& text) {
    // Offsets are kept relative to the whole line, because syntaxError() needs them to place its
    // marker. For "  MH  L" the word starts at 2 and the arguments at 6; without arguments,
    // argumentsAt is the line's length.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return prompt();
    const std::size_t wordEnd = std::min(text.find(' ', start), text.size());
    const std::string_view word = std::string_view(text).substr(start, wordEnd - start);
    std::size_t argumentsAt = std::min(text.find_first_not_of(' ', wordEnd), text.size());
    std::string_view arguments = std::string_view(text).substr(argumentsAt);
    while (!arguments.empty() && arguments.back() == ' ') arguments.remove_suffix(1);
    // No prompt is printed here after a command that was accepted; that is left to runCommand().
    if (!runCommand(word, arguments, argumentsAt)) syntaxError(start);
}

void Tnc::syntaxError(std::size_t offset) {
    // The typed line stands behind the four columns of "cmd:", so an offset of 2 needs six spaces
    // to put the $ under the faulty character.
    line(std::string(texts::Prompt.size() + offset, ' ') + "$");
    line(texts::Eh);
    prompt();
}

// ---- the air ------------------------------------------------------------------------------

void Tnc::fromAir(const Frame& frame, std::int64_t now) {
    now_ = now;
    // The TNC's own frames must not enter its heard list, should the channel hand them back.
    if (SameCall(frame.from, mycall())) return;
    const std::tm when = options_.localTime();
    // Removing the old entry before inserting at the front keeps one entry per station, newest
    // first.
    std::erase_if(heard_, [&](const Heard& h) { return SameCall(h.call, frame.from); });
    heard_.insert(heard_.begin(), {UpperCase(frame.from), UpperCase(frame.to), frame.via, when});
    // A frame to NODES carries the node's alias as its text, stored without line ends so that it
    // fits in a list.
    if (frame.type == FrameType::Unproto && SameCall(frame.to, "NODES")) {
        std::erase_if(nodes_, [&](const Node& n) { return SameCall(n.call, frame.from); });
        std::string alias = frame.data;
        std::erase_if(alias, [](char c) { return c == '\r' || c == '\n'; });
        nodes_.insert(nodes_.begin(), {alias, UpperCase(frame.from), when});
    }
    if (SameCall(frame.to, mycall()))
        linkFrame(frame);
    else
        monitor(frame);
}

void Tnc::report(int stream, std::string_view text) {
    toStream(stream, stamp() + std::string(text) + std::string(texts::Eol));
}

void Tnc::dropLink(int stream, std::string_view text) {
    streams_[stream] = Stream{};
    report(stream, text);
    // Only the current stream affects typing. Text left over for the lost peer is discarded, or it
    // would become the start of the next command.
    if (stream == current_) {
        mode_ = Mode::Command;
        typing_.clear();
        prompt();
    }
}

void Tnc::linkFrame(const Frame& frame) {
    const int stream = findPeer(frame.from);
    switch (frame.type) {
    case FrameType::Connect: {
        // A peer that repeats its Connect has probably missed the Accept, so it gets another,
        // without a second report or CTEXT.
        if (stream >= 0 && streams_[stream].state == LinkState::Connected) {
            output_.toAir({FrameType::Accept, mycall(), frame.from, frame.via, ""});
            return;
        }
        int free = -1;
        for (int i = 0; i < streamCount() && free < 0; ++i)
            if (streams_[i].state == LinkState::Idle) free = i;
        // Two limits apply: an idle stream must exist among MAXUSERS, and the connected count must
        // be below USERS. With USERS 1 and one link up, the next caller gets Busy and the terminal
        // shows the request.
        if (free < 0 || connectedCount() >= settings_.number("USERS")) {
            output_.toAir({FrameType::Busy, mycall(), frame.from, frame.via, ""});
            line(std::string(texts::ConnectRequest) + UpperCase(frame.from));
            return;
        }
        streams_[free] = Stream{LinkState::Connected, UpperCase(frame.from), frame.via, false, 0};
        output_.toAir({FrameType::Accept, mycall(), frame.from, frame.via, ""});
        if (settings_.on("RING")) out(texts::Ring);
        report(free, std::string(texts::Connected) + linkName(streams_[free]));
        // A call on another stream is reported with its marker but leaves the operator's mode
        // alone.
        if (free == current_) mode_ = Mode::Converse;
        const std::string& ctext = settings_.value("CTEXT");
        if (settings_.value("CMSG") == "ON" && !ctext.empty())
            output_.toAir({FrameType::Data, mycall(), frame.from, frame.via, ctext + "\r"});
        return;
    }
    case FrameType::Accept:
        // An Accept that arrives after the attempt has timed out finds no connecting stream and
        // cannot revive it.
        if (stream < 0 || streams_[stream].state != LinkState::Connecting) return;
        streams_[stream].state = LinkState::Connected;
        report(stream, std::string(texts::Connected) + linkName(streams_[stream]));
        if (stream == current_) mode_ = Mode::Converse;
        return;
    case FrameType::Busy:
        if (stream < 0 || streams_[stream].state != LinkState::Connecting) return;
        // Must come before dropLink(), which clears the peer's name.
        report(stream, "*** " + streams_[stream].peer + std::string(texts::BusySuffix));
        dropLink(stream, texts::Disconnected);
        return;
    case FrameType::Data:
        if (stream >= 0 && streams_[stream].state == LinkState::Connected)
            toStream(stream, autoLf(frame.data));
        return;
    case FrameType::Disconnect:
        if (stream >= 0) dropLink(stream, texts::Disconnected);
        return;
    case FrameType::Unproto: monitor(frame); return;
    }
}

void Tnc::monitor(const Frame& frame) {
    // Monitoring pauses while a station is connected, so channel traffic does not mix with the
    // conversation.
    if (!settings_.on("MONITOR") || connectedCount() > 0) return;
    const bool control = frame.type != FrameType::Unproto && frame.type != FrameType::Data;
    if (control && !settings_.on("MCOM")) return;
    std::string header = UpperCase(frame.from) + ">" + UpperCase(frame.to);
    if (!frame.via.empty()) header += "," + frame.via;
    if (settings_.on("MCOM")) {
        // Indexed by the numeric value of FrameType, so the order here must follow that enum.
        static constexpr const char* Tags[] = {" <UI>", " <C>", " <UA>", " <DM>", " <I>", " <D>"};
        header += Tags[static_cast<int>(frame.type)];
    }
    header += ":";
    std::string text = header + std::string(texts::Eol);
    if (!frame.data.empty()) {
        text += autoLf(frame.data);
        // Data that ends in CR already got its LF from autoLf(); other data needs a line end so
        // the next header starts on a new line.
        if (frame.data.back() != '\r') text += texts::Eol;
    }
    out(text);
}

// ---- time ---------------------------------------------------------------------------------

void Tnc::scheduleBeacon() {
    const int minutes = settings_.number("BEACON");
    // BEACON counts minutes: 10 puts the next one 600000 ms after now_. Zero or less stores -1,
    // which tick() takes as off.
    nextBeacon_ = minutes > 0 ? now_ + minutes * 60000LL : -1;
}

void Tnc::tick(std::int64_t now) {
    now_ = now;
    for (int i = 0; i < streamCount(); ++i) {
        Stream& stream = streams_[i];
        // An Accept moves the stream out of Connecting, so its old deadline no longer matters.
        if (stream.state == LinkState::Connecting && now >= stream.deadline) {
            report(i, texts::RetryExceeded);
            dropLink(i, texts::Disconnected);
        }
    }
    // With the default pause, text last typed at 5000 goes out at the first tick from 6000 on.
    // Command lines are exempt and wait for their CR.
    if (mode_ == Mode::Converse && !typing_.empty() && now - lastTyped_ >= options_.pactimeMs) {
        sendConverse(typing_);
        typing_.clear();
    }
    if (nextBeacon_ >= 0 && now >= nextBeacon_) {
        beaconNow();
        scheduleBeacon();
    }
}

void Tnc::beaconNow() {
    output_.toAir({FrameType::Unproto, mycall(), "BEACON", "", settings_.value("BTEXT")});
}

std::int64_t Tnc::nextDeadline() const {
    std::int64_t next = nextBeacon_;
    const auto consider = [&](std::int64_t at) {
        // A negative next means nothing is scheduled yet, so the first candidate replaces it. A
        // new timed action in tick() needs its time considered here too, or a caller sleeping
        // until this deadline would run it late.
        if (next < 0 || at < next) next = at;
    };
    for (const Stream& stream : streams_)
        if (stream.state == LinkState::Connecting) consider(stream.deadline);
    if (mode_ == Mode::Converse && !typing_.empty()) consider(lastTyped_ + options_.pactimeMs);
    return next;
}

} // namespace tncsim
