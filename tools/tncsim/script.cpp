// SPDX-License-Identifier: GPL-2.0-or-later
#include "script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vektnc::tncsim {

namespace {
// Parses event lines and runs their actions when they are due. ParseScriptLine() takes a line
// apart with a Reader, which eats words and texts from the front, so the order of the calls is the
// grammar. Script::add() then files the event: with a when text it becomes a lasting rule,
// otherwise an entry in timed_. received() matches the terminal's bytes against the rules, and
// tick() runs the entries whose time has come; both end in the run_ callback. The caller has to
// pass now from the same millisecond clock in all these calls.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() {
        skipSpaces();
        return text_.empty();
    }
    std::string word() {
        skipSpaces();
        const std::size_t end = std::min(text_.find_first_of(" \t"), text_.size());
        std::string word(text_.substr(0, end));
        text_.remove_prefix(end);
        return word;
    }
    // A quoted string anywhere; without quotes, the rest of the line when `rest` is set, else
    // one word.
    std::optional<std::string> text(bool rest, std::string& error) {
        skipSpaces();
        if (text_.empty()) {
            error = "text missing";
            return std::nullopt;
        }
        if (text_.front() != '"') {
            const std::string raw = rest ? std::string(text_) : word();
            if (rest) text_ = {};
            return unescape(raw, error);
        }
        // A backslash takes the next character with it, so an escaped quote does not close the
        // string. A backslash as the last character puts end past the size, which counts as
        // unclosed.
        std::size_t end = 1;
        while (end < text_.size() && text_[end] != '"') end += text_[end] == '\\' ? 2 : 1;
        if (end >= text_.size()) {
            error = "closing quote missing";
            return std::nullopt;
        }
        const std::string raw(text_.substr(1, end - 1));
        text_.remove_prefix(end + 1);
        return unescape(raw, error);
    }

private:
    void skipSpaces() {
        while (!text_.empty() && (text_.front() == ' ' || text_.front() == '\t'))
            text_.remove_prefix(1);
    }
    static std::optional<std::string> unescape(std::string_view raw, std::string& error) {
        std::string text;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // A single backslash at the very end has nothing to escape and stays as it is.
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                text.push_back(raw[i]);
                continue;
            }
            const char code = raw[++i];
            switch (code) {
            case 'r': text.push_back('\r'); break;
            case 'n': text.push_back('\n'); break;
            case 't': text.push_back('\t'); break;
            case '\\':
            case '"': text.push_back(code); break;
            case 'x': {
                // Here i stands on the x, so i + 1 is at most raw.size(), where substr gives an
                // empty string instead of throwing. Both characters are tested because strtol
                // alone would also take a sign or a space, as in \x+5.
                const std::string hex(raw.substr(i + 1, 2));
                if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                    !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                    error = "\\x needs two hex digits";
                    return std::nullopt;
                }
                text.push_back(static_cast<char>(std::strtol(hex.c_str(), nullptr, 16)));
                i += 2;
                break;
            }
            default: error = std::string("unknown escape \\") + code; return std::nullopt;
            }
        }
        return text;
    }
    std::string_view text_;
};

bool parseMs(const std::string& word, std::int64_t& ms) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), ::isdigit)) return false;
    ms = std::atoll(word.c_str());
    return true;
}
} // namespace

std::optional<ScriptEvent> ParseScriptLine(std::string_view line, std::string& error) {
    error.clear();
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    Reader reader(line);
    if (reader.atEnd()) return std::nullopt;
    ScriptEvent event;
    std::string word = reader.word();
    // atEnd() was false, so the word has at least one character and front() is valid.
    if (word.front() == '#') return std::nullopt;
    if (word == "when") {
        auto text = reader.text(false, error);
        if (!text) return std::nullopt;
        // Any input ends with the empty text, so such a rule would run on each byte received.
        if (text->empty()) {
            error = "when needs a text";
            return std::nullopt;
        }
        event.when = *text;
        word = reader.word();
    }
    if (word == "after") {
        if (!parseMs(reader.word(), event.afterMs)) {
            error = "after needs milliseconds";
            return std::nullopt;
        }
        word = reader.word();
    }
    using Kind = ScriptAction::Kind;
    ScriptAction& action = event.action;
    const auto needCall = [&] {
        action.call = reader.word();
        if (action.call.empty()) error = word + " needs a callsign";
        return !action.call.empty();
    };
    const auto needText = [&] {
        auto text = reader.text(true, error);
        if (text) action.text = *text;
        return text.has_value();
    };
    if (word == "send") {
        action.kind = Kind::Send;
        if (!needText()) return std::nullopt;
    } else if (word == "connect") {
        action.kind = Kind::Connect;
        if (!needCall()) return std::nullopt;
        if (!reader.atEnd()) {
            if (reader.word() != "via" || (action.via = reader.word()).empty()) {
                error = "connect takes: connect CALL [via DIGI,DIGI]";
                return std::nullopt;
            }
        }
    } else if (word == "disconnect") {
        action.kind = Kind::Disconnect;
        if (!needCall()) return std::nullopt;
    } else if (word == "data") {
        action.kind = Kind::Data;
        if (!needCall() || !needText()) return std::nullopt;
    } else if (word == "heard") {
        action.kind = Kind::Heard;
        if (!needCall()) return std::nullopt;
        const std::string path = action.call;
        const std::size_t arrow = path.find('>');
        // For N0AAA>NODES,DIGI the arrow is at 5 and the comma at 11, so call is N0AAA, to takes
        // the 5 characters after the arrow, and via is DIGI. Without an arrow, to is BEACON.
        // Without a comma, npos makes the length huge and substr stops at the end of the path.
        const std::size_t comma = path.find(',', arrow == std::string::npos ? 0 : arrow);
        action.call = path.substr(0, std::min(arrow, comma));
        action.to =
            arrow == std::string::npos ? "BEACON" : path.substr(arrow + 1, comma - arrow - 1);
        if (comma != std::string::npos) action.via = path.substr(comma + 1);
        if (!needText()) return std::nullopt;
    } else if (word == "beacon") {
        action.kind = Kind::Beacon;
    } else if (word == "xoff") {
        action.kind = Kind::Xoff;
    } else if (word == "xon") {
        action.kind = Kind::Xon;
    } else if (word == "cts") {
        const std::string level = reader.word();
        if (level != "low" && level != "high") {
            error = "cts takes: cts low | cts high";
            return std::nullopt;
        }
        action.kind = level == "low" ? Kind::CtsLow : Kind::CtsHigh;
    } else if (word == "quit") {
        action.kind = Kind::Quit;
    } else {
        error = word.empty() ? "action missing" : "unknown action \"" + word + "\"";
        return std::nullopt;
    }
    // An unquoted text has already taken the rest of the line, so this catches words after a
    // quoted text, a callsign or an action without arguments, as in "xoff now".
    if (!reader.atEnd()) {
        error = "unexpected text at the end";
        return std::nullopt;
    }
    return event;
}

void Script::schedule(std::int64_t at, const ScriptAction& action) {
    // upper_bound finds the place after entries with the same time, so events due together run in
    // the order they were added.
    const auto later =
        std::upper_bound(timed_.begin(), timed_.end(), at,
                         [](std::int64_t t, const Timed& timed) { return t < timed.at; });
    timed_.insert(later, {at, action});
}

void Script::add(const ScriptEvent& event, std::int64_t now) {
    if (event.when)
        rules_.push_back({*event.when, event.afterMs, event.action});
    else
        schedule(now + event.afterMs, event.action);
}

// Goes byte by byte, so a text split over two calls still matches, and one that comes twice in a
// call runs its action twice. A match does not clear recent_: the text "aa" is found two times in
// "aaa".
void Script::received(std::string_view bytes, std::int64_t now) {
    std::size_t longest = 0;
    for (const Rule& rule : rules_) longest = std::max(longest, rule.text.size());
    for (const char c : bytes) {
        recent_.push_back(c);
        if (recent_.size() > longest) recent_.erase(0, recent_.size() - longest);
        for (const Rule& rule : rules_) {
            if (!recent_.ends_with(rule.text)) continue;
            if (rule.afterMs == 0)
                run_(rule.action);
            else
                schedule(now + rule.afterMs, rule.action);
        }
    }
}

void Script::tick(std::int64_t now) {
    while (!timed_.empty() && timed_.front().at <= now) {
        // Copied and removed before it runs, because the action may lead to new entries in timed_,
        // and an insert there would invalidate a reference to the front.
        const ScriptAction action = timed_.front().action;
        timed_.erase(timed_.begin());
        run_(action);
    }
}

// Rules have no time of their own until their text arrives, so this can be -1 while rules exist.
std::int64_t Script::nextDeadline() const {
    return timed_.empty() ? -1 : timed_.front().at;
}

} // namespace vektnc::tncsim
