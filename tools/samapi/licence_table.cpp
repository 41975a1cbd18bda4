#include "licence_table.h"

#include <algorithm>
#include <cstring>

namespace vektnc::samapi {

namespace {

bool byId(const Licence& a, const Licence& b) {
    return a.id < b.id;
}

Licence makeLicence(std::int64_t id, std::string_view callsign, std::string_view service,
                    bool active) {
    Licence licence;
    licence.id = id;
    licence.callsignLength = static_cast<std::uint8_t>(callsign.size());
    std::copy(callsign.begin(), callsign.end(), licence.callsign.begin());
    service = service.substr(0, licence.service.size());
    std::copy(service.begin(), service.end(), licence.service.begin());
    licence.active = active;
    return licence;
}

// Callsigns are checked for repeats through a filter of this many bits: only the licences whose
// callsign's bit is hit twice are compared and sorted.
constexpr std::size_t FilterBits = std::size_t{1} << 24; // 2 MB each for "seen" and "twice"

std::size_t filterBit(const Licence& licence) {
    std::uint64_t head = 0;
    std::uint16_t tail = 0;
    std::memcpy(&head, licence.callsign.data(), 8);
    std::memcpy(&tail, licence.callsign.data() + 8, 2);
    std::uint64_t h =
        (head ^ (std::uint64_t{tail} << 48 | licence.callsignLength)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h % FilterBits);
}

} // namespace

LicenceTable::LicenceTable(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
    licences_.reserve(capacity_);
}

void LicenceTable::beginRound() {
    if (rounds_++ > 0) lower_ = upper_;
    upper_ = NoLimit;
    licences_.clear();
    sorted_ = true;
    hint_ = 0;
}

void LicenceTable::add(std::int64_t id, std::string_view callsign, std::string_view service,
                       bool active) {
    if (!inRound(id)) return;
    if (licences_.size() >= capacity_) {
        trim();
        if (!inRound(id)) return;
    }
    // While the headers come in identifier order, as the FCC's files do, a later header of an
    // identifier takes the place of the earlier one, and a header that is not active goes as
    // soon as a higher identifier comes: the table holds the active licences only.
    if (sorted_ && !licences_.empty()) {
        Licence& last = licences_.back();
        if (id == last.id) {
            last = makeLicence(id, callsign, service, active);
            return;
        }
        if (id < last.id)
            sorted_ = false;
        else if (!last.active)
            licences_.pop_back();
    }
    licences_.push_back(makeLicence(id, callsign, service, active));
}

void LicenceTable::resolve() {
    if (!sorted_) std::stable_sort(licences_.begin(), licences_.end(), byId);
    sorted_ = true;
    // The last header of an identifier is the one in force.
    for (std::size_t i = 0; i + 1 < licences_.size(); ++i)
        if (licences_[i].id == licences_[i + 1].id) licences_[i].active = false;
    std::erase_if(licences_, [](const Licence& l) { return !l.active; });
}

void LicenceTable::trim() {
    const bool inOrder = sorted_;
    resolve();
    const std::size_t keep = std::max<std::size_t>(capacity_ * 3 / 4, 1);
    if (licences_.size() < keep) return; // resolving made room enough
    // Headers in order: everything read so far stays and the range ends at the last of it.
    // Out of order: the lower identifiers stay, with room for the ones still to come.
    if (!inOrder) licences_.resize(keep);
    upper_ = licences_.back().id;
}

void LicenceTable::settle() {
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
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t i = 0; i < licences_.size(); ++i) {
        const std::size_t bit = filterBit(licences_[i]);
        if (twice[bit / 64] & (std::uint64_t{1} << (bit % 64))) candidates.push_back(i);
    }
    std::sort(candidates.begin(), candidates.end(), [this](std::uint32_t a, std::uint32_t b) {
        const auto ca = licences_[a].callsignText(), cb = licences_[b].callsignText();
        return ca != cb ? ca < cb : licences_[a].id < licences_[b].id;
    });
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i)
        if (licences_[candidates[i]].callsignText() == licences_[candidates[i + 1]].callsignText())
            licences_[candidates[i]].active = false;
    if (!candidates.empty()) std::erase_if(licences_, [](const Licence& l) { return !l.active; });
}

Licence* LicenceTable::find(std::int64_t id) {
    // The AM and EN files come in identifier order too: the next licence, or none between.
    const std::size_t size = licences_.size();
    if (hint_ < size && licences_[hint_].id == id) return &licences_[hint_];
    if (hint_ + 1 < size && licences_[hint_ + 1].id == id) return &licences_[++hint_];
    if (hint_ + 1 < size && licences_[hint_].id < id && id < licences_[hint_ + 1].id)
        return nullptr;
    const auto it = std::lower_bound(licences_.begin(), licences_.end(), id,
                                     [](const Licence& l, std::int64_t key) { return l.id < key; });
    if (it == licences_.end() || it->id != id) return nullptr;
    hint_ = static_cast<std::size_t>(it - licences_.begin());
    return &*it;
}

} // namespace vektnc::samapi
