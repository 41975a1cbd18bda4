#pragma once
// The callbook database: one row per active licence, keyed by the callsign in upper case.

#include <string_view>

namespace vektnc::samapi {

// One licence as stored; the texts are whole (a reply cuts them to its slots).
struct CallbookRecord {
    std::string_view callsign;
    std::string_view operatorClass; // A, E, G, N, P or T; empty for a club station
    std::string_view lastName;      // a club's or organisation's name when it has no person's name
    std::string_view firstName;
    std::string_view middleInitial;
    std::string_view street;
    std::string_view city;
    std::string_view state;
    std::string_view zip;
    std::string_view serviceCode; // HA or HV
};

// Marks a file as a callbook of this program and of this layout.
constexpr int CallbookApplicationId = 0x56454B43; // "VEKC"
constexpr int CallbookFormat = 1;

} // namespace vektnc::samapi
