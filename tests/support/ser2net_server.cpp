// SPDX-License-Identifier: GPL-2.0-or-later
#include "ser2net_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vektnc {

namespace {
// Runs a real ser2net process on loopback. The constructor picks a port and writes the
// configuration, start() spawns the program and polls the kernel's socket table until that port
// listens, and kill() ends and reaps it. start() may follow kill(), since port and configuration
// stay the same.
const char* const Program = "/usr/sbin/ser2net";

// /proc/net/tcp has a line for the port in the listening state (0A).
bool isListening(int port) {
    std::ifstream table("/proc/net/tcp");
    char local[16];
    // The table shows ports as four hex digits: 8080 becomes ":1F90 ". The colon and the space
    // make the match cover the whole port field.
    std::snprintf(local, sizeof local, ":%04X ", port);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        fields >> slot >> address >> remote >> state;
        if ((address + " ").ends_with(local) && state == "0A") return true;
    }
    return false;
}
} // namespace

bool Ser2netAvailable() {
    return ::access(Program, X_OK) == 0;
}

int FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, which lets the kernel choose a free one; getsockname then tells
    // which.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    ::close(fd);
    return ntohs(address.sin_port);
}

Ser2net::Ser2net(const std::string& device, bool rfc2217, const std::string& dir)
    : config_(dir + "/ser2net.yaml"), log_(dir + "/ser2net.log"), rfc2217_(rfc2217),
      port_(FreeTcpPort()) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // start() can run.
    std::ofstream(config_) << "%YAML 1.1\n---\nconnection: &tnc\n  accepter: "
                           << (rfc2217 ? "telnet(rfc2217),tcp" : "tcp") << ",127.0.0.1," << port_
                           << "\n  connector: serialdev," << device << ",1200n81,local\n";
}

Ser2net::~Ser2net() {
    kill();
}

bool Ser2net::start() {
    // In the foreground with its log on standard output, without UUCP locks.
    pid_ = ProgramStart({Program, "-d", "-u", "-c", config_})
               .appendingTo(STDOUT_FILENO, log_, 0644)
               .to(STDERR_FILENO, STDOUT_FILENO)
               .spawn();
    if (AwaitReady(pid_, [this] { return isListening(port_); })) return true;
    // Ends a child that ran but never listened; if it had already ended, pid_ is -1 and this does
    // nothing.
    kill();
    return false;
}

// SIGKILL ends it at once: no bound is needed on the wait.
void Ser2net::kill() {
    // Makes repeated calls harmless, the destructor's included, and keeps -1 from ::kill, where it
    // would address every process that may be signalled.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string Ser2net::url() const {
    return std::string(rfc2217_ ? "rfc2217" : "tcp") + "://127.0.0.1:" + std::to_string(port_);
}

} // namespace vektnc
