// SPDX-License-Identifier: GPL-2.0-or-later
#include "server.h"

#include "callbook_reader.h"
#include "descriptor.h"
#include "listener.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vektnc::samapi {

namespace {

using Clock = std::chrono::steady_clock;

// Connections are served all at once, as many as the descriptor limit leaves room for beside the
// server's own (socket, signals, the callbook's lock file, SQLite's files, standard streams). A
// connection that sends nothing costs a descriptor and a place in poll, nothing more: it never
// delays another's lookup. When the places run out the connection idle longest gives way, so a new
// lookup always gets in.
constexpr rlim_t OwnDescriptors = 16;
constexpr auto IdleLimit = std::chrono::seconds(30);

// What an answering thread holds open of its own: its epoll, and its reader's callbook and
// write-ahead log.
constexpr rlim_t ThreadDescriptors = 3;

// The descriptor limit; 0 for none.
rlim_t descriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return limit.rlim_cur;
}

// Lookups are answered by several threads at once, each with its own connections and its own
// reader of the callbook, so that clients arriving together do not wait for one another: as
// many as there are processors, up to eight, and fewer when the descriptors would not leave each
// a few connections.
unsigned answeringThreads() {
    const unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const rlim_t limit = descriptorLimit();
    if (limit == 0) return wanted;
    const rlim_t room = limit > OwnDescriptors ? limit - OwnDescriptors : 0;
    return std::clamp(static_cast<unsigned>(room / (2 * ThreadDescriptors)), 1u, wanted);
}

// The places for connections of each answering thread.
std::size_t clientPlaces(unsigned threads) {
    const rlim_t limit = descriptorLimit();
    if (limit == 0) return 1024;
    const rlim_t own = OwnDescriptors + ThreadDescriptors * threads;
    return limit > own + threads ? (limit - own) / threads : 1;
}
// A client that sends calls without reading the answers is not read from beyond this.
constexpr std::size_t MaxPendingOutput = 64 * 1024;

// The answering threads log through here; each has a reader of its own that reports the same
// changes of the callbook, so a line the same as the one before is not repeated.
void log(const std::string& line) {
    static std::mutex mutex;
    static std::string last;
    const std::lock_guard lock(mutex);
    if (line == last) return;
    last = line;
    std::fprintf(stderr, "samapi: %s\n", line.c_str());
}

struct Client {
    Request request{};
    std::size_t requestBytes = 0;
    bool inLookup = false; // a lookup's function byte came; its request is being read
    std::string output;
    Clock::time_point lastActive;
    std::uint32_t watched = 0; // the events epoll waits for on it; 0 before it is added
};

class Server {
public:
    // Ends when the descriptor `stop` becomes readable.
    Server(const Listener& listener, int stop, CallbookReader& reader, std::size_t places)
        : listener_(listener), stop_(stop), reader_(reader), places_(places),
          epoll_(epoll_create1(EPOLL_CLOEXEC)) {}
    ~Server() {
        for (const auto& [fd, client] : clients_) close(fd);
    }

    void run();

private:
    void accept();
    // Reads what the client sent and answers the calls it completes; false to close it.
    bool receive(int fd, Client& client);
    bool take(Client& client, const std::uint8_t* bytes, std::size_t size);
    bool flush(int fd, Client& client);
    // Waits for input while the client's answers are not backed up, for output while some wait.
    bool watch(int fd, Client& client);
    void drop(int fd);
    // Closes the connections idle for too long; the time the next one will be.
    Clock::time_point dropIdle(Clock::time_point now);

    const Listener& listener_;
    int stop_;
    CallbookReader& reader_;
    std::size_t places_;
    Descriptor epoll_;
    std::unordered_map<int, Client> clients_;
};

void Server::run() {
    // Of the threads waiting on the listener, a new connection wakes one.
    epoll_event stop{EPOLLIN, {.fd = stop_}},
        listener{EPOLLIN | EPOLLEXCLUSIVE, {.fd = listener_.fd()}};
    if (!epoll_ || epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, stop_, &stop) != 0 ||
        epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener_.fd(), &listener) != 0) {
        log(std::string("epoll: ") + std::strerror(errno));
        return;
    }
    std::array<epoll_event, 64> events;
    auto nextIdle = Clock::now() + IdleLimit;
    for (;;) {
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(nextIdle - Clock::now()).count();
        const int n = epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()),
                                 static_cast<int>(std::clamp<long long>(wait, 0, 60000)));
        if (n < 0 && errno != EINTR) {
            log(std::string("epoll: ") + std::strerror(errno));
            return;
        }
        const auto now = Clock::now();
        bool connecting = false;
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == stop_) return;
            if (fd == listener_.fd()) {
                connecting = true;
                continue;
            }
            const auto found = clients_.find(fd);
            if (found == clients_.end()) continue;
            Client& client = found->second;
            bool keep = true;
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) keep = receive(fd, client);
            if (keep && (events[i].events & EPOLLOUT)) keep = flush(fd, client);
            client.lastActive = now;
            if (!keep || !watch(fd, client)) drop(fd);
        }
        if (now >= nextIdle) nextIdle = dropIdle(now);
        // After the events: a descriptor closed above may come back from accept() at once.
        if (connecting) accept();
    }
}

Clock::time_point Server::dropIdle(Clock::time_point now) {
    auto next = now + IdleLimit;
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (now - it->second.lastActive >= IdleLimit) {
            close(it->first);
            it = clients_.erase(it);
        } else {
            next = std::min(next, it->second.lastActive + IdleLimit);
            ++it;
        }
    }
    return next;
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
    client.lastActive = Clock::now();
    // The call has usually arrived with the connection: answering it now saves a pass.
    if (!sameUser || !receive(fd, client)) {
        close(fd);
        return;
    }
    if (clients_.size() >= places_) {
        const auto idlest =
            std::min_element(clients_.begin(), clients_.end(), [](const auto& a, const auto& b) {
                return a.second.lastActive < b.second.lastActive;
            });
        drop(idlest->first);
    }
    Client& added = clients_.emplace(fd, std::move(client)).first->second;
    if (!watch(fd, added)) drop(fd);
}

bool Server::watch(int fd, Client& client) {
    std::uint32_t wanted = client.output.size() < MaxPendingOutput ? std::uint32_t{EPOLLIN} : 0u;
    if (!client.output.empty()) wanted |= std::uint32_t{EPOLLOUT};
    if (wanted == client.watched) return true;
    epoll_event event{wanted, {.fd = fd}};
    const bool ok = epoll_ctl(epoll_.get(), client.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd,
                              &event) == 0;
    client.watched = wanted;
    return ok;
}

void Server::drop(int fd) {
    close(fd); // which takes it out of epoll too
    clients_.erase(fd);
}

bool Server::receive(int fd, Client& client) {
    std::uint8_t bytes[4096];
    for (;;) {
        const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
        if (n > 0) {
            if (!take(client, bytes, static_cast<std::size_t>(n))) return false;
            if (client.output.size() >= MaxPendingOutput) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        return false; // the client closed the connection, or an error
    }
    return flush(fd, client);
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

bool Server::flush(int fd, Client& client) {
    while (!client.output.empty()) {
        const ssize_t n = send(fd, client.output.data(), client.output.size(), MSG_NOSIGNAL);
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
    const Descriptor stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (signals.fd() < 0 || !stop) {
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
    const unsigned count = answeringThreads();
    std::vector<std::unique_ptr<CallbookReader>> readers;
    const auto lock = std::make_shared<LookupLock>(dbPath);
    for (unsigned i = 0; i < count; ++i) {
        readers.push_back(std::make_unique<CallbookReader>(dbPath, log, lock));
        readers.back()->ready(); // reports at once whether there is a callbook to serve
    }
    log("multiplex " + std::to_string(multiplex) + ", socket " + path);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back(
            [&, i] { Server(*listener, stop.get(), *readers[i], clientPlaces(count)).run(); });
    // This thread waits for an end signal, then stops the others.
    pollfd waitFor{signals.fd(), POLLIN, 0};
    while (poll(&waitFor, 1, -1) < 0 && errno == EINTR) {}
    signalfd_siginfo signal{}; // taken, so that it is not delivered once unblocked
    if (read(signals.fd(), &signal, sizeof signal) == sizeof signal)
        log("ended by signal " + std::to_string(signal.ssi_signo));
    const std::uint64_t one = 1;
    if (write(stop.get(), &one, sizeof one) != sizeof one) std::abort();
    for (std::thread& thread : threads) thread.join();
    return 0;
}

} // namespace vektnc::samapi
