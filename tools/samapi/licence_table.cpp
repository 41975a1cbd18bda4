// SPDX-License-Identifier: GPL-2.0-or-later
#include "licence_table.h"

#include <algorithm>
#include <utility>

namespace vektnc::samapi {

namespace {

constexpr std::string_view CallsignDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::uint64_t CallsignBase = CallsignDigits.size() + 1; // 0 after the end
constexpr std::size_t CallsignLength = 10;

// Each character's digit in a callsign key: '0' to '9' 1 to 10, the letters of either case 11
// to 36.
constexpr auto CallsignDigitOf = [] {
    std::array<std::uint8_t, 256> digits{};
    for (std::size_t i = 0; i < CallsignDigits.size(); ++i) {
        const auto c = static_cast<unsigned char>(CallsignDigits[i]);
        digits[c] = static_cast<std::uint8_t>(i + 1);
        if (c >= 'A' && c <= 'Z') digits[c - 'A' + 'a'] = static_cast<std::uint8_t>(i + 1);
    }
    return digits;
}();

// The powers of the base, for the places after a callsign's end.
constexpr auto PlaceValues = [] {
    std::array<std::uint64_t, CallsignLength + 1> values{1};
    for (std::size_t i = 1; i < values.size(); ++i) values[i] = values[i - 1] * CallsignBase;
    return values;
}();

bool byOffset(const Licence& a, const Licence& b) {
    return a.offset < b.offset;
}

// Callsigns are checked for repeats through a filter of this many bits: only the licences whose
// callsign's bit is hit twice are compared and sorted.
constexpr std::size_t FilterBits = std::size_t{1} << 24; // 2 MB each for "seen" and "twice"

std::size_t filterBit(const Licence& licence) {
    std::uint64_t h = licence.callsign * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h % FilterBits);
}

} // namespace

std::uint64_t CallsignKey(std::string_view callsign) {
    callsign = callsign.substr(0, CallsignLength);
    std::uint64_t key = 0;
    for (const char c : callsign)
        key = key * CallsignBase + CallsignDigitOf[static_cast<unsigned char>(c)];
    // The places after the end hold 0.
    return key * PlaceValues[CallsignLength - callsign.size()];
}

std::string CallsignText(std::uint64_t key) {
    char digits[CallsignLength];
    for (std::size_t i = CallsignLength; i-- > 0; key /= CallsignBase)
        digits[i] = static_cast<char>(key % CallsignBase);
    std::string text;
    for (const char digit : digits) {
        if (digit == 0) break;
        text.push_back(CallsignDigits[static_cast<std::size_t>(digit - 1)]);
    }
    return text;
}

LicenceTable::LicenceTable(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
    licences_.reserve(capacity_);
}

void LicenceTable::beginRound() {
    // The identifiers up to the lowest that came above the last round's range have all been
    // taken.
    if (rounds_++ > 0) lower_ = above_ - 1;
    upper_ = NoLimit;
    above_ = NoLimit;
    settled_ = false;
    licences_.clear();
    sorted_ = true;
    hint_ = 0;
}

void LicenceTable::beyond(std::int64_t id) {
    // A licence holds its identifier in 32 bits: the range ends before the first that does not
    // fit.
    if (id <= upper_) upper_ = lower_ + 1 + MostOffset;
    above_ = std::min(above_, id);
}

void LicenceTable::add(std::int64_t id, std::string_view callsign, std::string_view service,
                       bool active) {
    if (id <= lower_) return;
    if (licences_.size() >= capacity_ && inRound(id)) trim();
    if (!inRound(id) || id - lower_ - 1 > MostOffset) {
        beyond(id);
        return;
    }
    Licence licence;
    licence.callsign = CallsignKey(callsign);
    licence.offset = static_cast<std::uint32_t>(id - lower_ - 1);
    service = service.substr(0, licence.service.size());
    std::copy(service.begin(), service.end(), licence.service.begin());
    licence.active = active;
    // While the headers come in identifier order, as the FCC's files do, a later header of an
    // identifier takes the place of the earlier one, and a header that is not active goes as
    // soon as a higher identifier comes: the table holds the active licences only.
    if (sorted_ && !licences_.empty()) {
        Licence& last = licences_.back();
        if (licence.offset == last.offset) {
            last = licence;
            return;
        }
        if (licence.offset < last.offset)
            sorted_ = false;
        else if (!last.active)
            licences_.pop_back();
    }
    licences_.push_back(licence);
}

void LicenceTable::resolve() {
    if (!sorted_) std::stable_sort(licences_.begin(), licences_.end(), byOffset);
    sorted_ = true;
    // The last header of an identifier is the one in force.
    for (std::size_t i = 0; i + 1 < licences_.size(); ++i)
        if (licences_[i].offset == licences_[i + 1].offset) licences_[i].active = false;
    std::erase_if(licences_, [](const Licence& l) { return !l.active; });
}

void LicenceTable::trim() {
    const bool inOrder = sorted_;
    resolve();
    const std::size_t keep = std::max<std::size_t>(capacity_ * 3 / 4, 1);
    if (licences_.size() < keep) return; // resolving made room enough
    // Headers in order: everything read so far stays and the range ends at the last of it.
    // Out of order: the lower identifiers stay, with room for the ones still to come.
    if (!inOrder && licences_.size() > keep) {
        above_ = std::min(above_, lower_ + 1 + licences_[keep].offset);
        licences_.resize(keep);
    }
    upper_ = lower_ + 1 + licences_.back().offset;
}

void LicenceTable::settle() {
    settled_ = true;
    resolve();
    dropOlderCallsigns();
    hint_ = 0;
}

void LicenceTable::dropOlderCallsigns() {
    std::vector<std::uint64_t> seen(FilterBits / 64), twice(FilterBits / 64);
    for (const Licence& licence : licences_) {
        const std::size_t bit = filterBit(licence);
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        if (seen[bit / 64] & mask) twice[bit / 64] |= mask;
        seen[bit / 64] |= mask;
    }
    // Each with its place in the table, which follows the identifiers: sorted, a callsign's
    // licences come oldest first.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> candidates;
    for (std::uint32_t i = 0; i < licences_.size(); ++i) {
        const std::size_t bit = filterBit(licences_[i]);
        if (twice[bit / 64] & (std::uint64_t{1} << (bit % 64)))
            candidates.emplace_back(licences_[i].callsign, i);
    }
    std::sort(candidates.begin(), candidates.end());
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i)
        if (candidates[i].first == candidates[i + 1].first)
            licences_[candidates[i].second].active = false;
    if (!candidates.empty()) std::erase_if(licences_, [](const Licence& l) { return !l.active; });
}

Licence* LicenceTable::find(std::int64_t id) {
    if (!inRound(id) || id - lower_ - 1 > MostOffset) return nullptr;
    const auto offset = static_cast<std::uint32_t>(id - lower_ - 1);
    // The AM and EN files come in identifier order too: the next licence, or none between.
    const std::size_t size = licences_.size();
    if (hint_ < size && licences_[hint_].offset == offset) return &licences_[hint_];
    if (hint_ + 1 < size && licences_[hint_ + 1].offset == offset) return &licences_[++hint_];
    if (hint_ + 1 < size && licences_[hint_].offset < offset &&
        offset < licences_[hint_ + 1].offset)
        return nullptr;
    const auto it =
        std::lower_bound(licences_.begin(), licences_.end(), offset,
                         [](const Licence& l, std::uint32_t key) { return l.offset < key; });
    if (it == licences_.end() || it->offset != offset) return nullptr;
    hint_ = static_cast<std::size_t>(it - licences_.begin());
    return &*it;
}

} // namespace vektnc::samapi
