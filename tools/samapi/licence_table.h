// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The active licences of an import, kept small (16 bytes each) and found by their unique system
// identifier while the AM and EN files are read.
//
// The table holds about `capacity` licences at most, so an import's memory does not grow with the
// set: a set with more goes in rounds, each taking the licences of the next range of identifiers
// through all three files. The range of a round closes when the table fills, and spans at most
// 2^32 identifiers, so that a licence holds its identifier in 32 bits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vektnc::samapi {

// A callsign of at most ten digits and letters as one number that orders as its text in upper
// case does: each character a digit in base 37 (0 after the end), the first the most
// significant.
std::uint64_t CallsignKey(std::string_view callsign);
// The callsign of a key, in upper case.
std::string CallsignText(std::uint64_t key);

struct Licence {
    std::uint64_t callsign = 0; // its CallsignKey
    std::uint32_t offset = 0;   // the unique system identifier less the lowest of its round
    std::array<char, 2> service{};
    char operatorClass = 0; // 0 when the licence has none
    bool active : 1 = false;
    bool written : 1 = false;

    std::string callsignText() const { return CallsignText(callsign); }
    std::string_view serviceText() const {
        return {service.data(), service[1] != 0 ? 2u : service[0] != 0 ? 1u : 0u};
    }
    std::string_view operatorClassText() const {
        return {&operatorClass, operatorClass != 0 ? 1u : 0u};
    }
};
static_assert(sizeof(Licence) == 16);

class LicenceTable {
public:
    // 24 MiB: the whole amateur service in one round.
    static constexpr std::size_t DefaultCapacity = std::size_t{3} << 19;

    explicit LicenceTable(std::size_t capacity = DefaultCapacity);

    // Starts the next round: the identifiers from the lowest that no earlier round took, the
    // table empty.
    void beginRound();
    // Whether a record of this identifier is of use to the round: before settle() a header of
    // any identifier that no earlier round took (add() tells where the round's range ends),
    // after it a record of an identifier in the range.
    bool wanted(std::int64_t id) const { return id > lower_ && (!settled_ || id <= upper_); }
    // Adds a licence header as read, unless its identifier lies outside the round; `callsign`
    // has at most 10 characters, digits and letters.
    void add(std::int64_t id, std::string_view callsign, std::string_view service, bool active);
    // After the last add() of a round: keeps, for each identifier, the header read last, and
    // only the active ones; of two active licences with one callsign the newer (higher
    // identifier) stays.
    void settle();
    // After settle(): whether this round took every identifier left (no further round).
    bool lastRound() const { return above_ == NoLimit; }

    Licence* find(std::int64_t id);
    // The unique system identifier of one of the round's licences.
    std::int64_t idOf(const Licence& licence) const { return lower_ + 1 + licence.offset; }
    std::vector<Licence>& licences() { return licences_; }

private:
    static constexpr std::int64_t NoLimit = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t MostOffset = std::numeric_limits<std::uint32_t>::max();

    bool inRound(std::int64_t id) const { return id > lower_ && id <= upper_; }
    // Closes the round's range below `id`, or notes a header above the range.
    void beyond(std::int64_t id);
    // Sorts by identifier when needed and keeps the last header of each, active ones only.
    void resolve();
    // Makes room in a full table by closing the round's range.
    void trim();
    void dropOlderCallsigns();

    std::size_t capacity_;
    std::vector<Licence> licences_;
    std::int64_t lower_ = -1; // identifiers are never negative
    std::int64_t upper_ = NoLimit;
    std::int64_t above_ = NoLimit; // the lowest identifier of a header above the range
    bool settled_ = false;
    bool sorted_ = true;   // by identifier, with the last header of each identifier only
    std::size_t hint_ = 0; // where find() looks first: the files come in identifier order
    std::size_t rounds_ = 0;
};

} // namespace vektnc::samapi
