// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The real ser2net for the tests of a TNC at another site: started in the foreground on
// loopback with a configuration of its own, in front of a serial device (a pseudo-terminal),
// and ended by its process id.

#include "program_start.h"

#include <string>

namespace vektnc {

// ser2net is installed (scripts/deps brings it).
bool Ser2netAvailable();

// A TCP port on loopback that nothing listens on just now.
int FreeTcpPort();

class Ser2net {
public:
    // `rfc2217`: a telnet(rfc2217) accepter, else a raw TCP one. The connector sets the device
    // to 1200 baud, so that a speed the client sets shows. `dir` keeps the configuration and
    // ser2net's log.
    Ser2net(const std::string& device, bool rfc2217, const std::string& dir);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    // Starts it and waits until it listens; false when it does not.
    bool start();
    // Kills it (SIGKILL, as a crash or a power cut would) and waits for it.
    void kill();

    int port() const { return port_; }
    // rfc2217://127.0.0.1:PORT or tcp://127.0.0.1:PORT.
    std::string url() const;

private:
    std::string config_, log_;
    bool rfc2217_;
    int port_;
    pid_t pid_ = -1;
};

} // namespace vektnc
