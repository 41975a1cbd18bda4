// The TNC's commands at the "cmd:" prompt.
#include "texts.h"
#include "tnc.h"

#include <algorithm>

namespace tncsim {

namespace {
// At least one blank follows the name even when it fills or overruns the columns: "MYCALL" padded
// to 4 gives 7 characters, padded to 10 gives 10.
std::string padded(std::string_view name, int columns) {
    std::string text(name);
    text.resize(std::max<std::size_t>(static_cast<std::size_t>(columns), text.size() + 1), ' ');
    return text;
}

// Takes the next word off the front of the caller's view, with blanks and commas both as
// separators. An empty result means that no word is left, which callers use to end their loops.
// The word points into the caller's text and is not a copy.
std::string_view nextWord(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == ',')) text.remove_prefix(1);
    // Without a separator the search yields npos, and the minimum turns that into the end of the
    // text.
    const std::size_t end = std::min(text.find_first_of(" ,"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}
} // namespace

// Returns false just for an unknown word; a command that ends in a syntax error still counts as
// run. The built-in names are tested before the settings, so a setting that matches one of them
// can't be reached here. argumentsAt is handed on so that syntaxError can be given a position.
bool Tnc::runCommand(std::string_view word, std::string_view arguments, std::size_t argumentsAt) {
    const auto named = [&](std::string_view name, std::string_view shortest) {
        return NamesCommand(word, name, shortest);
    };
    const bool kpc2 = options_.model == TncModel::Kpc2;
    if (named("CONNECT", "C")) {
        commandConnect(arguments, argumentsAt);
    } else if (named("CONVERSE", "CONV") || named("K", "K")) {
        mode_ = Mode::Converse;
    } else if (named("DISCONNECT", "D")) {
        commandDisconnect();
    } else if (named("DISPLAY", "DISP")) {
        commandDisplay();
    } else if (named("MHEARD", "MH")) {
        commandHeard(arguments, argumentsAt);
    } else if (named("NDHEARD", kpc2 ? "NDH" : "ND")) { // (assumed: the KPC-2 takes NDH)
        commandNodes(arguments, argumentsAt);
    } else if (kpc2 && (named("PBLIST", "PBLIST") || named("PBREAD", "PBREAD") ||
                        named("PBKILL", "PBKILL"))) {
        commandMailbox(word, arguments, argumentsAt);
    } else if (Setting* setting = settings_.find(word)) {
        setOrShow(*setting, arguments, argumentsAt);
    } else {
        return false;
    }
    return true;
}

void Tnc::setOrShow(Setting& setting, std::string_view arguments, std::size_t argumentsAt) {
    if (arguments.empty()) {
        line(padded(setting.name, texts::QueryColumns) + settings_.shown(setting));
        return prompt();
    }
    // Has to be read before set() runs, since the reply reports the previous value.
    const std::string old = settings_.shown(setting);
    switch (settings_.set(setting, arguments)) {
    case SetResult::Done:
        line(padded(setting.name, texts::WasColumns) + "was " + old);
        if (setting.name == "BEACON") scheduleBeacon();
        break;
    // Leaves at once, so the prompt() at the end serves the other results only.
    case SetResult::Bad: return syntaxError(argumentsAt);
    case SetResult::OutOfRange: line(texts::OutOfRange); break;
    case SetResult::UsersLimited: line(texts::UsersLimited); break;
    }
    prompt();
}

void Tnc::commandConnect(std::string_view arguments, std::size_t argumentsAt) {
    Stream& stream = streams_[current_];
    if (arguments.empty()) {
        const char* state = stream.state == LinkState::Connected    ? "CONNECTED to "
                            : stream.state == LinkState::Connecting ? "CONNECT in progress to "
                                                                    : "DISCONNECTED";
        line(std::string(texts::LinkState) + state + linkName(stream));
        return prompt();
    }
    std::string_view rest = arguments;
    const std::string call = UpperCase(nextWord(rest));
    std::string via;
    // Position of the word after the callsign, worked out before nextWord() consumes it. With "AB
    // XYZ" starting at 8, the rest is " XYZ", so 8 + 6 - 4 + 1 = 11, where the X stands. If
    // nothing follows, the minimum keeps npos out of the sum.
    const std::size_t keywordAt = argumentsAt + arguments.size() - rest.size() +
                                  std::min(rest.find_first_not_of(" ,"), rest.size());
    const std::string keyword = UpperCase(nextWord(rest));
    if (keyword == "VIA" || keyword == "V") {
        // Blanks and commas both part the digis, so "A B" and "A,B" are each stored as "A,B".
        for (std::string_view digi = nextWord(rest); !digi.empty(); digi = nextWord(rest)) {
            if (!via.empty()) via += ',';
            via += UpperCase(digi);
        }
    } else if (!keyword.empty()) {
        return syntaxError(keywordAt);
    }
    // A pending connect blocks a new one too. The arguments have been parsed by now, so a bad
    // keyword is reported first.
    if (stream.state != LinkState::Idle) {
        line(texts::AlreadyConnected);
        return prompt();
    }
    // The KPC-3 reaches its mailbox by connecting to its own call with "-1". Nothing goes on the
    // air: the stream is connected at once, the banner follows and the mode changes to converse.
    if (options_.model == TncModel::Kpc3 && SameCall(call, mycall() + "-1")) {
        stream = Stream{LinkState::Connected, call, "", true, 0};
        prompt();
        report(current_, std::string(texts::Connected) + call);
        out(mailbox_.banner());
        mode_ = Mode::Converse;
        return;
    }
    // The command doesn't wait for an answer; it leaves the stream connecting, with the first
    // retry due retryMs from now.
    stream = Stream{LinkState::Connecting, call, via, false, now_ + options_.retryMs};
    output_.toAir({FrameType::Connect, mycall(), call, via, ""});
    prompt();
}

void Tnc::commandDisconnect() {
    Stream& stream = streams_[current_];
    if (stream.state == LinkState::Idle) {
        line(texts::CantDisconnect);
        line(std::string(texts::LinkState) + "DISCONNECTED");
        return prompt();
    }
    // A mailbox link has no station on the air to tell. The frame needs the peer and via, so it
    // goes out before the stream is reset.
    if (!stream.mailbox)
        output_.toAir({FrameType::Disconnect, mycall(), stream.peer, stream.via, ""});
    stream = Stream{};
    line(stamp() + std::string(texts::Disconnected));
    prompt();
}

void Tnc::commandHeard(std::string_view arguments, std::size_t argumentsAt) {
    const std::string option = UpperCase(arguments);
    // Accepts any leading part of the full word: "L" and "LON" match LONG, while "LONGS" doesn't.
    const auto is = [&](std::string_view full) {
        return !option.empty() && full.substr(0, option.size()) == option;
    };
    if (option.empty()) {
        for (const Heard& h : heard_)
            line(padded(h.call + (h.via.empty() ? "" : "*"), texts::HeardColumns) +
                 dateTime(h.when));
    } else if (is("LONG")) {
        for (const Heard& h : heard_) {
            line(h.call + " > " + h.to + " " + dateTime(h.when));
            if (!h.via.empty()) line("VIA " + h.via);
        }
    } else if (is("SHORT")) {
        line(justHeard()); // (assumed: the callsigns on one line)
    } else if (is("CLEAR")) {
        heard_.clear();
    } else {
        return syntaxError(argumentsAt);
    }
    prompt();
}

void Tnc::commandNodes(std::string_view arguments, std::size_t argumentsAt) {
    if (!arguments.empty() && !NamesCommand(arguments, "LONG", "L"))
        return syntaxError(argumentsAt);
    if (nodes_.empty()) line(texts::NoKnownNodes);
    for (const Node& node : nodes_)
        line(node.alias + " (" + node.call + ") " + dateTime(node.when));
    prompt();
}

void Tnc::commandMailbox(std::string_view word, std::string_view arguments,
                         std::size_t argumentsAt) {
    // runCommand() gives the full names as the shortest forms as well, and the comparisons below
    // rely on whole names.
    const std::string verb = UpperCase(word);
    if (verb == "PBLIST") {
        out(mailbox_.list());
    } else if (!Mailbox::isNumber(arguments)) {
        return syntaxError(argumentsAt);
    } else {
        out(verb == "PBREAD" ? mailbox_.read(arguments) : mailbox_.kill(arguments));
    }
    prompt();
}

void Tnc::commandDisplay() {
    for (const Setting& setting : settings_.all())
        line(padded(setting.name, texts::QueryColumns) + settings_.shown(setting));
    prompt();
}

std::string Tnc::justHeard() const {
    std::string calls;
    for (const Heard& h : heard_) calls += (calls.empty() ? "" : "  ") + h.call;
    return calls;
}

} // namespace tncsim
