#pragma once
// The active licences of an import, kept small (24 bytes each) and found by their unique system
// identifier while the AM and EN files are read.
//
// The table holds about `capacity` licences at most, so an import's memory does not grow with the
// set: a set with more goes in rounds, each taking the licences of the next range of identifiers
// through all three files. The range of a round closes when the table fills.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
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
    // About 24 MB: the whole amateur service in one round.
    static constexpr std::size_t DefaultCapacity = std::size_t{1} << 20;

    explicit LicenceTable(std::size_t capacity = DefaultCapacity);

    // Starts the next round: the identifiers above the last round's range, the table empty.
    void beginRound();
    // Whether an identifier lies in the current round's range (as far as it is closed yet).
    bool inRound(std::int64_t id) const { return id > lower_ && id <= upper_; }
    // Adds a licence header as read, unless its identifier lies outside the round; `callsign`
    // has at most 10 characters.
    void add(std::int64_t id, std::string_view callsign, std::string_view service, bool active);
    // After the last add() of a round: keeps, for each identifier, the header read last, and
    // only the active ones; of two active licences with one callsign the newer (higher
    // identifier) stays.
    void settle();
    // After settle(): whether this round took every identifier left (no further round).
    bool lastRound() const { return upper_ == NoLimit; }

    Licence* find(std::int64_t id);
    std::vector<Licence>& licences() { return licences_; }

private:
    static constexpr std::int64_t NoLimit = std::numeric_limits<std::int64_t>::max();

    // Sorts by identifier when needed and keeps the last header of each, active ones only.
    void resolve();
    // Makes room in a full table by closing the round's range.
    void trim();
    void dropOlderCallsigns();

    std::size_t capacity_;
    std::vector<Licence> licences_;
    std::int64_t lower_ = -1; // identifiers are never negative
    std::int64_t upper_ = NoLimit;
    bool sorted_ = true;   // by identifier, with the last header of each identifier only
    std::size_t hint_ = 0; // where find() looks first: the files come in identifier order
    std::size_t rounds_ = 0;
};

} // namespace vektnc::samapi
