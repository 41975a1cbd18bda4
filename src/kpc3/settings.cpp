// SPDX-License-Identifier: GPL-2.0-or-later
#include "kpc3/settings.h"

#include "text/text_case.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace vektnc::kpc3 {

namespace {
// Holds the TNC's parameters in one table and decides which values each of them takes. The
// constructor fills the table with the defaults; find() picks an entry from a typed word, set()
// checks an argument by the entry's kind and stores it, and value() and number() read it back by
// full name. saved() writes the table as lines and restore() feeds such lines through the same
// set(), so restored values meet the same checks as typed ones.
constexpr std::size_t TextLimit = 128;

// Takes digits only, with no sign or blanks, and at most six, so the sum stays below 1000000 and
// can't overflow an int. On false, number may hold a partial value: "12a" leaves 12.
bool parseNumber(std::string_view text, int& number) {
    if (text.empty() || text.size() > 6) return false;
    number = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

} // namespace

bool IsCallsign(std::string_view text) {
    const std::size_t dash = text.find('-');
    const std::string_view base = text.substr(0, dash);
    if (base.empty() || base.size() > 6 || !std::all_of(base.begin(), base.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        }))
        return false;
    if (dash == std::string_view::npos) return true;
    int ssid = 0;
    // An empty SSID, a sign or a second dash fails in parseNumber(). The length test limits
    // leading zeros: "N0KN-05" passes, "N0KN-005" does not.
    return parseNumber(text.substr(dash + 1), ssid) && text.size() - dash - 1 <= 2 && ssid <= 15;
}

std::string_view NextWord(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == ',')) text.remove_prefix(1);
    // find_first_of() gives npos for the last word, hence the min(). The separator stays in text
    // for the next call to skip: "a,b" gives "a" and leaves ",b".
    const std::size_t end = std::min(text.find_first_of(" ,"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

bool NamesCommand(std::string_view word, std::string_view name, std::string_view shortest) {
    const std::string upper = UpperCase(word);
    // A word longer than the name fails too, since substr() stops at the name's end: ECHOS is
    // compared with ECHO.
    return upper.size() >= shortest.size() && name.substr(0, upper.size()) == upper;
}

Settings::Settings(const std::string& mycall) {
    using K = SettingKind;
    // The table keeps names, abbreviations and choices as views, so pass string literals, which
    // live as long as the program. Defaults don't go through set() and must already have the form
    // it would store.
    const auto add = [this](std::string_view name, std::string_view shortest, K kind,
                            std::string value, int min = 0, int max = 0,
                            std::vector<std::string_view> choices = {}) {
        settings_.push_back({name, shortest, kind, std::move(value), min, max, std::move(choices)});
    };
    // In name order: a short word names the first setting it begins (MAX is MAXFRAME).
    add("BEACON", "B", K::Beacon, "EVERY 0");
    add("BTEXT", "BT", K::Text, "");
    add("CHECK", "CH", K::Number, "30", 0, 255);
    add("CMSG", "CMS", K::Choice, "OFF", 0, 0, {"ON", "OFF", "DISC", "PBBS"});
    add("CONOK", "CONO", K::OnOff, "ON");
    add("CSTAMP", "CS", K::OnOff, "OFF");
    add("CTEXT", "CT", K::Text, "");
    add("ECHO", "E", K::OnOff, "ON");
    add("FRACK", "F", K::Number, "3", 1, 15);
    add("FULLDUP", "FU", K::OnOff, "OFF");
    add("MAXFRAME", "MAX", K::Number, "4", 1, 7);
    add("MAXUSERS", "MAXU", K::Number, "10", 1, 26);
    add("MCOM", "MC", K::OnOff, "OFF");
    add("MONITOR", "M", K::OnOff, "ON");
    add("MRESP", "MR", K::OnOff, "OFF");
    add("MYCALL", "MY", K::Call, UpperCase(mycall));
    add("PACLEN", "P", K::Number, "128", 0, 255);
    add("PERSIST", "PE", K::Number, "63", 0, 255);
    add("RESPTIME", "RES", K::Number, "5", 0, 255);
    add("RETRY", "RET", K::Number, "10", 0, 15);
    add("RING", "RI", K::OnOff, "ON");
    add("SLOTTIME", "SL", K::Number, "10", 0, 255);
    add("STREAMSW", "STR", K::Character, "|");
    add("TXDELAY", "TXD", K::Number, "30", 0, 120);
    add("TXTAIL", "TXT", K::Number, "5", 0, 255);
    add("UNPROTO", "U", K::Text, "CQ");
    add("USERS", "US", K::Users, "1", 0, 26);
    add("XFLOW", "X", K::OnOff, "ON");
}

Setting* Settings::find(std::string_view word) {
    for (Setting& setting : settings_)
        if (NamesCommand(word, setting.name, setting.shortest)) return &setting;
    return nullptr;
}

const std::string& Settings::value(std::string_view name) const {
    for (const Setting& setting : settings_)
        if (setting.name == name) return setting.value;
    std::abort(); // a name missing from the table is a fault of this program
}

int Settings::number(std::string_view name) const {
    const std::string& text = value(name);
    // Skips a leading word, so BEACON's "EVERY 30" reads as 30; a value with no digit reads as 0.
    const std::size_t digits = text.find_first_of("0123456789");
    return digits == std::string::npos ? 0 : std::atoi(text.c_str() + digits);
}

std::string Settings::shown(const Setting& setting) const {
    if (setting.kind != SettingKind::Character) return setting.value;
    char hex[8];
    std::snprintf(hex, sizeof hex, "$%02X", static_cast<unsigned char>(setting.value[0]));
    return hex;
}

SetResult Settings::set(Setting& setting, std::string_view argument) {
    const std::string upper = UpperCase(argument);
    int number = 0;
    switch (setting.kind) {
    case SettingKind::OnOff:
        if (upper == "ON" || upper == "YES" || upper == "Y")
            setting.value = "ON";
        else if (upper == "OFF" || upper == "NO" || upper == "N")
            setting.value = "OFF";
        else
            return SetResult::Bad;
        return SetResult::Done;
    case SettingKind::Choice:
        for (const std::string_view choice : setting.choices) {
            if (upper == choice) {
                setting.value = upper;
                return SetResult::Done;
            }
        }
        return SetResult::Bad;
    case SettingKind::Number:
    case SettingKind::Users:
        if (!parseNumber(upper, number)) return SetResult::Bad;
        // Tested before the table's own range, so USERS 30 with MAXUSERS at 10 gives UsersLimited,
        // not OutOfRange.
        if (setting.kind == SettingKind::Users && number > this->number("MAXUSERS"))
            return SetResult::UsersLimited;
        if (number < setting.min || number > setting.max) return SetResult::OutOfRange;
        // Written from the parsed number, so "007" is kept as "7".
        setting.value = std::to_string(number);
        // USERS is never above MAXUSERS: lowering the one lowers the other.
        if (setting.name == "MAXUSERS" && this->number("USERS") > number)
            find("USERS")->value = setting.value;
        return SetResult::Done;
    case SettingKind::Text:
        // Takes argument rather than upper, so the text keeps its case. Beyond TextLimit it is cut
        // and the result is still Done.
        setting.value = argument == "%" ? "" : std::string(argument.substr(0, TextLimit));
        return SetResult::Done;
    case SettingKind::Call:
        if (!IsCallsign(upper)) return SetResult::Bad;
        setting.value = upper;
        return SetResult::Done;
    case SettingKind::Beacon: {
        std::string_view rest = upper;
        // A bare number means EVERY: "30" is stored as "EVERY 30".
        std::string mode = "EVERY";
        for (const std::string_view word : {std::string_view("EVERY"), std::string_view("AFTER")}) {
            if (rest.substr(0, word.size()) == word) {
                mode = std::string(word);
                rest.remove_prefix(word.size());
                while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            }
        }
        if (!parseNumber(rest, number)) return SetResult::Bad;
        if (number > 255) return SetResult::OutOfRange;
        setting.value = mode + " " + std::to_string(number);
        return SetResult::Done;
    }
    case SettingKind::Character:
        if (argument.size() == 1) {
            // As "$00" is: NUL ends no stream switch.
            if (argument[0] == '\0') return SetResult::OutOfRange;
            setting.value = std::string(argument);
        } else if (argument.size() == 3 && argument[0] == '$') {
            const long code = std::strtol(std::string(argument.substr(1)).c_str(), nullptr, 16);
            // strtol() gives 0 when it finds no hex digits, so "$ZZ" is refused here together with
            // "$00".
            if (code <= 0 || code > 255) return SetResult::OutOfRange;
            setting.value = std::string(1, static_cast<char>(code));
        } else {
            return SetResult::Bad;
        }
        return SetResult::Done;
    }
    return SetResult::Bad;
}

std::string Settings::saved() const {
    std::string text;
    for (const Setting& setting : settings_) {
        text += setting.name;
        text += ' ';
        // shown() gives the stream switch as hex, so a line feed chosen for it can't break the
        // form of one line per setting.
        text += shown(setting);
        text += '\n';
    }
    return text;
}

bool Settings::restore(std::string_view saved) {
    bool whole = true;
    while (!saved.empty()) {
        const std::size_t end = std::min(saved.find('\n'), saved.size());
        const std::string_view line = saved.substr(0, end);
        saved.remove_prefix(std::min(end + 1, saved.size()));
        // Only the first blank parts name from value, as values may hold blanks: "BEACON EVERY 0"
        // gives "EVERY 0".
        const std::size_t gap = line.find(' ');
        const std::string_view name = line.substr(0, gap);
        const std::string_view value =
            gap == std::string_view::npos ? std::string_view() : line.substr(gap + 1);
        Setting* setting = nullptr;
        for (Setting& candidate : settings_)
            if (candidate.name == name) setting = &candidate;
        // An empty text is kept as the empty value; setting it takes "%".
        const std::string_view given =
            value.empty() && setting && setting->kind == SettingKind::Text ? "%" : value;
        // Lines take effect in the order given, and saved() puts MAXUSERS before USERS. With 20
        // and 15 saved, the limit is already 20 when 15 is set; the other way round, 15 would meet
        // the default limit of 10 and be refused. A bad line doesn't stop the later ones.
        if (!setting || set(*setting, given) != SetResult::Done) whole = false;
    }
    return whole;
}

} // namespace vektnc::kpc3
