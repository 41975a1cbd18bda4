// SPDX-License-Identifier: GPL-2.0-or-later
#include "stations.h"

#include "kpc3/air.h"
#include "text/text_case.h"

#include <algorithm>

namespace vektnc::tncsim {

namespace {
// Plays a fixed set of stations that beacon at random intervals and answer connects and data.
// fromAir() does not answer directly: it queues replies in pending_, and tick() adds the beacons
// that are due and hands over each frame whose time has come. The caller must therefore keep
// calling tick(), using nextDeadline() to know when.
constexpr std::int64_t ReplyDelayMs = 700; // about one packet's time on a 1200-baud channel
} // namespace

// The zeros in the table are placeholders: a station with beacon text gets a first time from 2000
// to 20000 ms, one without gets -1.
SimulatedStations::SimulatedStations(std::uint32_t seed, std::function<void(const Frame&)> heard)
    : random_(seed), heard_(std::move(heard)) {
    stations_ = {
        {"N0KN", "BEACON", "IAH*,LAG,AUS", "Hi there from Kansas City\r", true, 0},
        {"KB0NYK-2", "ID", "", "KB0NYK-2/R  Overland Park digipeater\r", true, 0},
        // N0KN's second station takes connects and stays quiet.
        {"N0KN-1", "", "", "", true, 0},
        {"W0XI-7", "NODES", "", "KCNODE", false, 0},
        // Ends in the beacon marker of a station that runs the terminal.
        {"WB0VEK", "BEACON", "W0XI-7*", "VEKTNC packet terminal on the air \xf0", false, 0},
    };
    for (Station& station : stations_) {
        std::uniform_int_distribution<std::int64_t> first(2000, 20000);
        station.nextBeacon = station.beacon.empty() ? -1 : first(random_);
    }
}

std::int64_t SimulatedStations::beaconGap() {
    std::uniform_int_distribution<std::int64_t> gap(60000, 180000);
    return gap(random_);
}

void SimulatedStations::send(std::int64_t at, Frame frame) {
    // upper_bound places a frame after those due at the same time. Accept and the greeting, both
    // due at now + 700, so leave in the order queued.
    const auto later = std::upper_bound(pending_.begin(), pending_.end(), at,
                                        [](std::int64_t t, const Pending& p) { return t < p.at; });
    pending_.insert(later, {at, std::move(frame)});
}

void SimulatedStations::fromAir(const Frame& frame, std::int64_t now) {
    const auto station = std::find_if(stations_.begin(), stations_.end(), [&](const Station& s) {
        return kpc3::SameCall(s.call, frame.to);
    });
    if (station == stations_.end() || !station->answers) return;
    const std::string& call = station->call;
    const auto linked = std::find(linked_.begin(), linked_.end(), call);
    const auto reply = [&](FrameType type, std::string data) {
        send(now + ReplyDelayMs, {type, call, frame.from, "", std::move(data)});
    };
    switch (frame.type) {
    case FrameType::Connect:
        // A repeated connect adds no second entry but is accepted and greeted again.
        if (linked == linked_.end()) linked_.push_back(call);
        reply(FrameType::Accept, "");
        reply(FrameType::Data,
              "Welcome to " + call + ". Anything you send comes back. BYE ends.\r");
        return;
    case FrameType::Data: {
        if (linked == linked_.end()) return;
        std::string text = frame.data;
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        // The line end is stripped for this test only, so "bye\r" matches, while the echo below
        // sends the data back with its line end.
        if (UpperCase(text) == "BYE") {
            // The link ends here, though the goodbye leaves later; data arriving in between gets
            // no answer.
            linked_.erase(linked);
            reply(FrameType::Data, "73!\r");
            reply(FrameType::Disconnect, "");
        } else {
            reply(FrameType::Data, call + " heard: " + frame.data);
        }
        return;
    }
    case FrameType::Disconnect:
        if (linked != linked_.end()) linked_.erase(linked);
        return;
    default: return;
    }
}

void SimulatedStations::tick(std::int64_t now) {
    for (Station& station : stations_) {
        if (station.nextBeacon < 0 || now < station.nextBeacon) continue;
        send(now, {FrameType::Unproto, station.call, station.to, station.via, station.beacon});
        station.nextBeacon = now + beaconGap();
    }
    while (!pending_.empty() && pending_.front().at <= now) {
        // Taken off the queue before the callback, because the TNC may answer at once and
        // fromAir() then inserts into pending_.
        const Frame frame = std::move(pending_.front().frame);
        pending_.pop_front();
        heard_(frame);
    }
}

std::int64_t SimulatedStations::nextDeadline() const {
    std::int64_t next = pending_.empty() ? -1 : pending_.front().at;
    for (const Station& station : stations_)
        if (station.nextBeacon >= 0 && (next < 0 || station.nextBeacon < next))
            next = station.nextBeacon;
    return next;
}

} // namespace vektnc::tncsim
