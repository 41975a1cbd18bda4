// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One of our stacks facing a scripted far station: frames from the far station go in as bytes,
// and what the stack sends and reports comes back as short readable lines.

#include "ax25/stack.h"

#include <string>
#include <vector>

namespace vektnc {

// "SABM c P", "I c S0 R1 'hi'", "RR r F R3": a frame as the tables write it.
std::string DescribeAx25(const Ax25Frame& frame);
// "connected in", "data 'hi'", "disconnected peer-disc", "outstanding 2", ...
std::string DescribeAx25(const Ax25Event& event);

struct Ax25Recorder : Ax25Output {
    std::vector<std::string> frames; // as sent
    std::vector<std::string> events; // described
    std::string data;                // every byte received, in order
    bool outstandingEvents = false;  // record FramesOutstanding too
    bool admitting = true;           // the answer to a connect the stack's limits let by
    std::vector<std::string> asked;  // the stations that asked, with the way back

    void transmit(std::string_view frame) override { frames.emplace_back(frame); }
    void linkEvent(const Ax25Event& event) override;
    bool admit(const Ax25LinkKey& key, const Ax25Path& path) override;
};

class Ax25Station {
public:
    Ax25Station();

    Ax25Address me;
    Ax25Address peer;
    Ax25LinkKey key;
    Ax25Recorder out;
    Ax25Stack stack{out};
    Ax25Millis now = 0;
    Ax25Path pathIn; // the far station's frames come this way (all repeated)

    // A frame from the far station to us.
    void fromPeer(Ax25Kind kind, Ax25Role role, bool pollFinal, unsigned ns = 0, unsigned nr = 0,
                  const std::string& info = "");
    void fromPeer(const Ax25Frame& frame);
    // What the stack sent since the last call, joined with ", "; decoded in the link's modulo.
    std::string sent();
    std::string events();
    // Moves the clock to the next timer and runs it; the time that passed.
    Ax25Millis runTimer();
    Ax25Modulo modulo() const;
    Ax25LinkState state() const;

private:
    Ax25Modulo lastModulo_ = Ax25Modulo::Eight;
};

} // namespace vektnc
