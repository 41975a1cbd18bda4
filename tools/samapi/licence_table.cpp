#include "licence_table.h"

#include <algorithm>
#include <numeric>

namespace vektnc::samapi {

void LicenceTable::add(std::int64_t id, std::string_view callsign, std::string_view service,
                       bool active) {
    Licence licence;
    licence.id = id;
    licence.callsignLength = static_cast<std::uint8_t>(callsign.size());
    std::copy(callsign.begin(), callsign.end(), licence.callsign.begin());
    service = service.substr(0, licence.service.size());
    std::copy(service.begin(), service.end(), licence.service.begin());
    licence.active = active;
    licences_.push_back(licence);
}

void LicenceTable::settle() {
    auto byId = [](const Licence& a, const Licence& b) { return a.id < b.id; };
    std::stable_sort(licences_.begin(), licences_.end(), byId);
    // The last header of an identifier is the one in force.
    for (std::size_t i = 0; i + 1 < licences_.size(); ++i)
        if (licences_[i].id == licences_[i + 1].id) licences_[i].active = false;
    std::erase_if(licences_, [](const Licence& l) { return !l.active; });

    std::vector<std::uint32_t> order(licences_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        const auto ca = licences_[a].callsignText(), cb = licences_[b].callsignText();
        return ca != cb ? ca < cb : licences_[a].id < licences_[b].id;
    });
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        if (licences_[order[i]].callsignText() == licences_[order[i + 1]].callsignText())
            licences_[order[i]].active = false;
    std::erase_if(licences_, [](const Licence& l) { return !l.active; });
    licences_.shrink_to_fit();
}

Licence* LicenceTable::find(std::int64_t id) {
    auto it = std::lower_bound(licences_.begin(), licences_.end(), id,
                               [](const Licence& l, std::int64_t key) { return l.id < key; });
    return it != licences_.end() && it->id == id ? &*it : nullptr;
}

} // namespace vektnc::samapi
