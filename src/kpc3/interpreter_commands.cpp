// SPDX-License-Identifier: GPL-2.0-or-later
// The TNC's commands at the "cmd:" prompt.
#include "kpc3/interpreter.h"
#include "kpc3/monitor_form.h"
#include "kpc3/texts.h"
#include "text/text_case.h"

#include <algorithm>

namespace vektnc::kpc3 {

namespace {
// Looks up a typed word among the built-in commands, then among the settings, and carries it out
// on the current stream, the heard lists, the mailbox or the settings. Each handler finishes its
// own answer, with a prompt or an error mark, unless it enters converse mode or waits for the air.
// Offsets into the typed line travel with the arguments so that errors can point at the word at
// fault. Requests that the air may answer from inside the call are made only after the state they
// refer to has been stored.
std::string padded(std::string_view name, int columns) {
    std::string text(name);
    // At least one space follows the name even when it fills the column: 8 characters in 8 columns
    // become 9.
    text.resize(std::max<std::size_t>(static_cast<std::size_t>(columns), text.size() + 1), ' ');
    return text;
}

// Heard through a digipeater: one of the path repeated the frame.
bool digipeated(const Path& via) {
    return std::any_of(via.begin(), via.end(), [](const Hop& hop) { return hop.repeated; });
}
constexpr std::size_t MostDigipeaters = 8;
// The longest wait for the air's answer to a new MYCALL.
constexpr std::int64_t RegistrationWaitMs = 10000;
} // namespace

bool Interpreter::runCommand(std::string_view word, std::string_view arguments,
                             std::size_t argumentsAt) {
    // Built-in commands are tried from top to bottom and before the settings, so the order decides
    // when a word would fit more than one.
    const auto named = [&](std::string_view name, std::string_view shortest) {
        return NamesCommand(word, name, shortest);
    };
    const bool kpc2 = options_.model == Model::Kpc2;
    if (named("CONNECT", "C")) {
        commandConnect(arguments, argumentsAt);
    } else if (named("CONVERSE", "CONV") || named("K", "K")) {
        // No prompt follows, since what is typed next is text and not a command.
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
        // Nothing has been printed yet; execute puts the error mark under the word.
        return false;
    }
    return true;
}

void Interpreter::setOrShow(Setting& setting, std::string_view arguments, std::size_t argumentsAt) {
    if (arguments.empty()) {
        line(padded(setting.name, texts::QueryColumns) + settings_.shown(setting));
        return prompt();
    }
    // A call cannot be set at once, because the air has to agree first.
    if (setting.kind == SettingKind::Call) return setCall(setting, arguments, argumentsAt);
    // Taken before set overwrites the value, for the "was" line.
    const std::string old = settings_.shown(setting);
    switch (settings_.set(setting, arguments)) {
    case SetResult::Done:
        wasLine(setting.name, old);
        // A new interval starts from now rather than waiting for the old one to run out.
        if (setting.name == "BEACON") scheduleBeacon();
        settingsChanged();
        break;
    // syntaxError prints its own prompt, so this case returns instead of breaking to the prompt
    // below.
    case SetResult::Bad: return syntaxError(argumentsAt);
    case SetResult::OutOfRange: line(texts::OutOfRange); break;
    case SetResult::UsersLimited: line(texts::UsersLimited); break;
    }
    prompt();
}

void Interpreter::wasLine(std::string_view name, const std::string& old) {
    line(padded(name, texts::WasColumns) + "was " + old);
}

// The air takes the call first: one it refuses is a bad value.
void Interpreter::setCall(const Setting& setting, std::string_view arguments,
                          std::size_t argumentsAt) {
    const std::string call = UpperCase(arguments);
    if (!IsCallsign(call)) return syntaxError(argumentsAt);
    // Stored before the air is asked, since it may answer from inside registerCall and registered
    // ignores an answer nobody waits for. MYCALL keeps its old value until then, and the prompt
    // comes with the answer.
    registering_ = Registration{call, setting.value, argumentsAt, now_ + RegistrationWaitMs};
    air_.registerCall(call);
}

void Interpreter::commandConnect(std::string_view arguments, std::size_t argumentsAt) {
    Stream& stream = streams_[current_];
    if (arguments.empty()) {
        const char* state = stream.state == LinkState::Connected    ? "CONNECTED to "
                            : stream.state == LinkState::Connecting ? "CONNECT in progress to "
                                                                    : "DISCONNECTED";
        // An idle stream has an empty link and path, so linkName adds nothing after
        // "DISCONNECTED".
        line(std::string(texts::LinkState) + state + linkName(stream));
        return prompt();
    }
    std::string_view rest = arguments;
    const std::string call = UpperCase(NextWord(rest));
    std::vector<std::string> via;
    // The keyword's column is found from how much of the arguments has been consumed, plus any
    // separators still in front. In "C N0KN FOO" this gives 7, the place of the F. It has to be
    // worked out before NextWord takes the keyword away.
    const std::size_t keywordAt = argumentsAt + arguments.size() - rest.size() +
                                  std::min(rest.find_first_not_of(" ,"), rest.size());
    const std::string keyword = UpperCase(NextWord(rest));
    if (!IsCallsign(call)) return syntaxError(argumentsAt);
    if (keyword == "VIA" || keyword == "V") {
        for (std::string_view digi = NextWord(rest); !digi.empty(); digi = NextWord(rest)) {
            // A path of at most eight calls, as an AX.25 address holds.
            const std::size_t digiAt = argumentsAt + arguments.size() - rest.size() - digi.size();
            // Eight calls are already stored when a ninth is read, so the mark goes under the
            // ninth.
            if (!IsCallsign(UpperCase(digi)) || via.size() == MostDigipeaters)
                return syntaxError(digiAt);
            via.push_back(UpperCase(digi));
        }
    } else if (!keyword.empty()) {
        return syntaxError(keywordAt);
    }
    // Checked after the parsing, so a malformed command gets its error mark even on a busy stream.
    if (stream.state != LinkState::Idle) {
        line(texts::AlreadyConnected);
        return prompt();
    }
    // With MYCALL N0KN, connecting to N0KN-1 opens the mailbox inside the TNC: the stream counts
    // as connected, but the air is never asked.
    if (options_.model == Model::Kpc3 && SameCall(call, mycall() + "-1")) {
        stream = Stream{LinkState::Connected, {mycall(), call}, {}, true, 0};
        prompt();
        report(current_, std::string(texts::Connected) + call);
        out(mailbox_.banner());
        mode_ = Mode::Converse;
        return;
    }
    // The stream must be in the connecting state before the air is called: linkUp looks it up by
    // its remote call and ignores any other state. The prompt also comes first, so an immediate
    // report follows it.
    stream = Stream{LinkState::Connecting, {mycall(), call}, via, false, 0};
    prompt();
    air_.connect(stream.link, via);
}

void Interpreter::commandDisconnect() {
    Stream& stream = streams_[current_];
    if (stream.state == LinkState::Idle) {
        line(texts::CantDisconnect);
        line(std::string(texts::LinkState) + "DISCONNECTED");
        return prompt();
    }
    // The link is copied and the stream cleared before the air is told. A linkDown that answers
    // the request then finds no stream, and the disconnect is reported once, below. A connect
    // still in progress is given up the same way.
    const Stream ended = stream;
    stream = Stream{};
    if (!ended.mailbox) air_.disconnect(ended.link);
    line(stamp() + std::string(texts::Disconnected));
    prompt();
}

void Interpreter::commandHeard(std::string_view arguments, std::size_t argumentsAt) {
    const std::string option = UpperCase(arguments);
    const auto is = [&](std::string_view full) {
        // Any leading part of an option will do, down to one letter: "L" and "LON" both mean LONG,
        // while "LONGER" matches nothing.
        return !option.empty() && full.substr(0, option.size()) == option;
    };
    if (option.empty()) {
        for (const Heard& h : heard_)
            line(padded(h.call + (digipeated(h.via) ? "*" : ""), texts::HeardColumns) +
                 dateTime(h.when));
    } else if (is("LONG")) {
        for (const Heard& h : heard_) {
            line(h.call + " > " + h.to + " " + dateTime(h.when));
            if (!h.via.empty()) line("VIA " + PathText(h.via));
        }
    } else if (is("SHORT")) {
        line(justHeard()); // (assumed: the callsigns on one line)
    } else if (is("CLEAR")) {
        // Only the station list is emptied; the nodes have a list of their own.
        heard_.clear();
    } else {
        return syntaxError(argumentsAt);
    }
    prompt();
}

void Interpreter::commandNodes(std::string_view arguments, std::size_t argumentsAt) {
    // LONG is accepted but changes nothing: both forms print alias, call and time.
    if (!arguments.empty() && !NamesCommand(arguments, "LONG", "L"))
        return syntaxError(argumentsAt);
    if (nodes_.empty()) line(texts::NoKnownNodes);
    for (const Node& node : nodes_)
        line(node.alias + " (" + node.call + ") " + dateTime(node.when));
    prompt();
}

void Interpreter::commandMailbox(std::string_view word, std::string_view arguments,
                                 std::size_t argumentsAt) {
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

void Interpreter::commandDisplay() {
    for (const Setting& setting : settings_.all())
        line(padded(setting.name, texts::QueryColumns) + settings_.shown(setting));
    prompt();
}

std::string Interpreter::justHeard() const {
    std::string calls;
    // Two spaces between calls, none at the ends, newest first as in heard_. The mailbox is given
    // the same text with each command.
    for (const Heard& h : heard_) calls += (calls.empty() ? "" : "  ") + h.call;
    return calls;
}

} // namespace vektnc::kpc3
