#include "server.h"

#include "callbook_reader.h"
#include "listener.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vektnc::samapi {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t MaxClients = 64;
constexpr auto IdleLimit = std::chrono::seconds(30);
// A client that sends calls without reading the answers is not read from beyond this.
constexpr std::size_t MaxPendingOutput = 64 * 1024;

void log(const std::string& line) {
    std::fprintf(stderr, "samapi: %s\n", line.c_str());
}

struct Client {
    int fd = -1;
    Request request{};
    std::size_t requestBytes = 0;
    bool inLookup = false; // a lookup's function byte came; its request is being read
    std::string output;
    Clock::time_point lastActive;
};

class Server {
public:
    Server(const Listener& listener, int signals, CallbookReader& reader)
        : listener_(listener), signals_(signals), reader_(reader) {}
    ~Server() {
        for (Client& client : clients_) close(client.fd);
    }

    void run();

private:
    void accept();
    // Reads what the client sent and answers the calls it completes; false to close it.
    bool receive(Client& client);
    bool take(Client& client, const std::uint8_t* bytes, std::size_t size);
    bool flush(Client& client);

    const Listener& listener_;
    int signals_;
    CallbookReader& reader_;
    std::vector<Client> clients_;
};

void Server::run() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{signals_, POLLIN, 0}, {listener_.fd(), POLLIN, 0}});
        auto nextIdle = Clock::now() + IdleLimit;
        for (const Client& client : clients_) {
            short events = client.output.size() < MaxPendingOutput ? POLLIN : 0;
            if (!client.output.empty()) events |= POLLOUT;
            fds.push_back({client.fd, events, 0});
            nextIdle = std::min(nextIdle, client.lastActive + IdleLimit);
        }
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(nextIdle - Clock::now()).count();
        if (poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0))) < 0 &&
            errno != EINTR) {
            log(std::string("poll: ") + std::strerror(errno));
            return;
        }
        if (fds[0].revents != 0) {
            signalfd_siginfo signal{}; // taken, so that it is not delivered once unblocked
            if (read(signals_, &signal, sizeof signal) == sizeof signal)
                log("ended by signal " + std::to_string(signal.ssi_signo));
            return;
        }
        const auto now = Clock::now();
        // Clients first: accept() may add to the list that fds[2...] mirrors.
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            Client& client = clients_[i];
            const short revents = fds[i + 2].revents;
            bool keep = true;
            if (revents & (POLLIN | POLLHUP | POLLERR)) keep = receive(client);
            if (keep && (revents & POLLOUT)) keep = flush(client);
            if (revents != 0) client.lastActive = now;
            if (!keep || now - client.lastActive >= IdleLimit) {
                close(client.fd);
                client.fd = -1;
            }
        }
        std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
        if (fds[1].revents & POLLIN) accept();
    }
}

// One connection a pass, so that a client that connects again and again cannot keep the loop
// from the connections it has closed.
void Server::accept() {
    const int fd = accept4(listener_.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool sameUser =
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
    Client client;
    client.fd = fd;
    client.lastActive = Clock::now();
    // The call has usually arrived with the connection: answering it now saves a pass.
    if (sameUser && clients_.size() < MaxClients && receive(client))
        clients_.push_back(std::move(client));
    else
        close(fd);
}

bool Server::receive(Client& client) {
    std::uint8_t bytes[4096];
    for (;;) {
        const ssize_t n = recv(client.fd, bytes, sizeof bytes, 0);
        if (n > 0) {
            if (!take(client, bytes, static_cast<std::size_t>(n))) return false;
            if (client.output.size() >= MaxPendingOutput) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        return false; // the client closed the connection, or an error
    }
    return flush(client);
}

bool Server::take(Client& client, const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (!client.inLookup) {
            if (bytes[i] == InstallCheck) {
                client.output.push_back(static_cast<char>(InstalledAnswer));
            } else if (bytes[i] == LookupCall) {
                client.inLookup = true;
                client.requestBytes = 0;
            } else {
                return false;
            }
            continue;
        }
        client.request[client.requestBytes++] = bytes[i];
        if (client.requestBytes == RequestSize) {
            const Reply reply = reader_.answer(client.request);
            client.output.append(reinterpret_cast<const char*>(reply.data()), reply.size());
            client.inLookup = false;
        }
    }
    return true;
}

bool Server::flush(Client& client) {
    while (!client.output.empty()) {
        const ssize_t n = send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL);
        if (n > 0)
            client.output.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && errno == EAGAIN;
    }
    return true;
}

// The end signals, read from a descriptor so that the loop's poll sees them.
class SignalFd {
public:
    SignalFd() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &previous_);
        fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~SignalFd() {
        if (fd_ >= 0) close(fd_);
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    SignalFd(const SignalFd&) = delete;
    SignalFd& operator=(const SignalFd&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    sigset_t previous_;
};

} // namespace

int Serve(int multiplex, const std::string& dbPath) {
    SignalFd signals;
    if (signals.fd() < 0) {
        log(std::string("signalfd: ") + std::strerror(errno));
        return 1;
    }
    const std::string path = SocketPath(multiplex);
    std::string error;
    const auto listener = Listener::open(path, error);
    if (!listener) {
        log(error);
        return 1;
    }
    CallbookReader reader(dbPath, log);
    reader.ready(); // reports at once whether there is a callbook to serve
    log("multiplex " + std::to_string(multiplex) + ", socket " + path);
    Server(*listener, signals.fd(), reader).run();
    return 0;
}

} // namespace vektnc::samapi
