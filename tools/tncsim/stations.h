// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A few stations that share the simulated TNC's channel so that a demonstration has life: they
// beacon now and then (and so appear in MH and the node list), and three of them take connects
// and answer what is sent to them.

#include "frame.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vektnc::tncsim {

class SimulatedStations {
public:
    // `heard` receives every frame the stations send, when it is due.
    SimulatedStations(std::uint32_t seed, std::function<void(const Frame&)> heard);

    // A frame from the simulated TNC; the stations answer those addressed to them.
    void fromAir(const Frame& frame, std::int64_t now);
    void tick(std::int64_t now);
    std::int64_t nextDeadline() const;

private:
    struct Station {
        std::string call, to, via, beacon;
        bool answers;
        std::int64_t nextBeacon; // -1: a station that does not beacon
    };
    struct Pending {
        std::int64_t at;
        Frame frame;
    };
    void send(std::int64_t at, Frame frame);
    std::int64_t beaconGap();

    std::mt19937 random_;
    std::function<void(const Frame&)> heard_;
    std::vector<Station> stations_;
    std::deque<Pending> pending_;     // in time order
    std::vector<std::string> linked_; // stations that have a connection with the TNC
};

} // namespace vektnc::tncsim
