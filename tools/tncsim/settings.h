#pragma once
// The TNC's parameters: names, shortest abbreviations, values, and the rules for setting them.

#include <string>
#include <string_view>
#include <vector>

namespace tncsim {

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

private:
    std::vector<Setting> settings_;
};

} // namespace tncsim
