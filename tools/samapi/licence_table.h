#pragma once
// The active licences of an import, kept small (about 24 bytes each) and found by their unique
// system identifier while the AM and EN files are read.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vektnc::samapi {

struct Licence {
    std::int64_t id = 0; // the unique system identifier
    std::array<char, 10> callsign{};
    std::uint8_t callsignLength = 0;
    std::array<char, 2> service{};
    char operatorClass = 0; // 0 when the licence has none
    bool active = false;
    bool written = false;

    std::string_view callsignText() const { return {callsign.data(), callsignLength}; }
    std::string_view serviceText() const {
        return {service.data(), service[1] != 0 ? 2u : service[0] != 0 ? 1u : 0u};
    }
    std::string_view operatorClassText() const {
        return {&operatorClass, operatorClass != 0 ? 1u : 0u};
    }
};

class LicenceTable {
public:
    // Adds a licence header as read; `callsign` has at most 10 characters.
    void add(std::int64_t id, std::string_view callsign, std::string_view service, bool active);
    // After the last add(): keeps, for each identifier, the header read last, and only the
    // active ones; of two active licences with one callsign the newer (higher identifier) stays.
    void settle();

    Licence* find(std::int64_t id);
    std::vector<Licence>& licences() { return licences_; }

private:
    std::vector<Licence> licences_;
};

} // namespace vektnc::samapi
