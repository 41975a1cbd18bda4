// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The TNC's parameters: names, shortest abbreviations, values, and the rules for setting them.

#include <string>
#include <string_view>
#include <vector>

namespace vektnc::kpc3 {

enum class SettingKind { OnOff, Choice, Number, Users, Text, Call, Beacon, Character };

struct Setting {
    std::string_view name;
    std::string_view shortest; // the shortest abbreviation the TNC takes
    SettingKind kind;
    std::string value;
    int min = 0, max = 0;                  // Number and Users
    std::vector<std::string_view> choices; // Choice
};

enum class SetResult { Done, Bad, OutOfRange, UsersLimited };

// A typed word names an entry when it is at least its shortest abbreviation and begins its name.
bool NamesCommand(std::string_view word, std::string_view name, std::string_view shortest);
// The next word of `text` (words part at blanks and commas), taken off its front.
std::string_view NextWord(std::string_view& text);
// A call an AX.25 address holds: one to six letters and digits, and an SSID of 0 to 15 after a
// dash: "N0KN-1".
bool IsCallsign(std::string_view text);

class Settings {
public:
    explicit Settings(const std::string& mycall);

    Setting* find(std::string_view word);
    const std::string& value(std::string_view name) const;
    bool on(std::string_view name) const { return value(name) == "ON"; }
    int number(std::string_view name) const;
    // The value as the TNC shows it (STREAMSW as "$7C").
    std::string shown(const Setting& setting) const;
    SetResult set(Setting& setting, std::string_view argument);
    const std::vector<Setting>& all() const { return settings_; }

    // Every setting as a line "NAME VALUE", to be kept and given back to restore().
    std::string saved() const;
    // Takes back the lines saved() gave; a line with an unknown name or a value the setting
    // does not take leaves that setting as it is. False when any line was left so.
    bool restore(std::string_view saved);

private:
    std::vector<Setting> settings_;
};

} // namespace vektnc::kpc3
