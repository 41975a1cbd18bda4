// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/network_line/network_connect.h"

#include "platform/events/wake_event.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vektnc {

namespace {
using Clock = std::chrono::steady_clock;

// A link that stops answering is found gone after about 25 s of silence, or 30 s of bytes not
// taken.
constexpr int KeepIdleS = 10;
// The idle time and this interval are in seconds, the unit TCP_KEEPIDLE and TCP_KEEPINTVL take.
constexpr int KeepIntervalS = 5;
constexpr int KeepCount = 3;
// In milliseconds, unlike the keepalive times, since TCP_USER_TIMEOUT is counted so.
constexpr unsigned UserTimeoutMs = 30000;

// A copy of one resolver entry, so that it outlives the addrinfo list it came from.
struct Address {
    sockaddr_storage bytes{};
    socklen_t length = 0;
    int family = 0;
};

// One lookup on a thread of its own, so that the caller can stop waiting: the resolver has no
// time limit of its own but its configuration's. The thread may outlive the wait; it shares
// the result with it.
struct Lookup {
    // Copies of the caller's strings: the thread may still read them after the caller has
    // returned.
    std::string host, service;
    WakeEvent done;
    // Guards the fields below it; the two strings are set before the thread starts and only read
    // after.
    std::mutex lock;
    bool finished = false;
    int code = 0;
    int systemError = 0; // the thread's errno for EAI_SYSTEM
    addrinfo* result = nullptr;
    // Runs when the waiter and the thread have both let go, so a result that comes too late is
    // freed as well.
    ~Lookup() {
        if (result != nullptr) freeaddrinfo(result);
    }
};

// Makes a library message fit the style of the fixed reasons: "No route" becomes "no route". An
// empty text stays empty.
std::string lowerFirst(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string connectReason(int error) {
    switch (error) {
    case ECONNREFUSED: return "connection refused";
    case ETIMEDOUT: return "timed out";
    case EHOSTUNREACH: return "host unreachable";
    case ENETUNREACH: return "network unreachable";
    default: return lowerFirst(std::strerror(error));
    }
}

std::string lookupReason(int code, int systemError) {
    switch (code) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return "no such host";
    case EAI_AGAIN: return "the name server did not answer";
    case EAI_SYSTEM: return lowerFirst(std::strerror(systemError));
    default: return lowerFirst(gai_strerror(code));
    }
}

// Keeps the resolver's order, which is the order the addresses are tried in; a null list gives
// none.
std::vector<Address> addressesOf(const addrinfo* list) {
    std::vector<Address> addresses;
    for (const addrinfo* info = list; info != nullptr; info = info->ai_next) {
        // A longer entry would overrun the copy below.
        if (info->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address address;
        std::memcpy(&address.bytes, info->ai_addr, info->ai_addrlen);
        address.length = info->ai_addrlen;
        address.family = info->ai_family;
        addresses.push_back(address);
    }
    return addresses;
}

// One socket type and protocol, so that an address is not listed once for each type. The service
// is always a port in decimal, so no service name is looked up.
addrinfo hints(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags | AI_NUMERICSERV;
    return hints;
}

// The addresses of the host; none, with the reason in `failure`, when it has none or the
// lookup takes too long.
std::vector<Address> lookUp(const NetworkAddress& site, int timeoutMs, int cancelFd,
                            OpenFailure& failure) {
    const std::string service = std::to_string(site.port);
    // An address written as numbers needs no resolver.
    const addrinfo numeric = hints(AI_NUMERICHOST);
    addrinfo* list = nullptr;
    // A host name fails here without a query and goes on to the thread; the list is only there to
    // free on success.
    if (getaddrinfo(site.host.c_str(), service.c_str(), &numeric, &list) == 0) {
        std::vector<Address> addresses = addressesOf(list);
        freeaddrinfo(list);
        return addresses;
    }

    auto lookup = std::make_shared<Lookup>();
    lookup->host = site.host;
    lookup->service = service;
    std::thread([lookup] {
        const addrinfo byName = hints(0);
        addrinfo* result = nullptr;
        const int code =
            getaddrinfo(lookup->host.c_str(), lookup->service.c_str(), &byName, &result);
        // Read before the lock is taken, as later calls may change errno.
        const int systemError = errno;
        std::lock_guard guard(lookup->lock);
        lookup->code = code;
        lookup->systemError = systemError;
        lookup->result = result;
        lookup->finished = true;
        // Signalled with the lock still held: a woken waiter gets the lock only once the result is
        // complete.
        lookup->done.signal();
    }).detach();

    // The outcome of the wait is not needed: `finished` decides, so an answer that lands just at
    // the deadline still counts.
    WaitFor(lookup->done.fd(), POLLIN, cancelFd,
            Clock::now() + std::chrono::milliseconds(timeoutMs));
    std::lock_guard guard(lookup->lock);
    if (!lookup->finished) {
        failure.error = ETIMEDOUT;
        failure.reason = "timed out looking up the name";
        return {};
    }
    if (lookup->code != 0) {
        // Resolver codes are not errno values, so EHOSTUNREACH stands in for them unless the code
        // says errno has the cause.
        failure.error = lookup->code == EAI_SYSTEM ? lookup->systemError : EHOSTUNREACH;
        failure.reason = lookupReason(lookup->code, lookup->systemError);
        return {};
    }
    return addressesOf(lookup->result);
}

// Rounded up, so that 0.4 ms left waits 1 ms instead of polling with 0 over and over. A deadline
// that has passed gives 0, since poll takes a negative time as no limit.
int msLeft(Clock::time_point deadline) {
    return static_cast<int>(std::max<std::int64_t>(
        0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

// 0 when connected; else the error. Waits at most until `deadline`.
int connectTo(const Address& address, int fd, Clock::time_point deadline, int cancelFd) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.bytes), address.length) == 0)
        return 0;
    if (errno != EINPROGRESS) return errno;
    const int ready = WaitFor(fd, POLLOUT, cancelFd, deadline);
    // A wait ended by `cancelFd` also gives 0 and so counts as ETIMEDOUT.
    if (ready <= 0) return ready == 0 ? ETIMEDOUT : errno;
    int error = 0;
    socklen_t length = sizeof error;
    // A socket turns writable when the connect fails too; SO_ERROR tells which it was, with 0 for
    // success.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

void setOption(int fd, int level, int name, int value) {
    ::setsockopt(fd, level, name, &value, sizeof value);
}

void tune(int fd) {
    setOption(fd, IPPROTO_TCP, TCP_NODELAY, 1); // a typed key goes out at once
    // The three keepalive values below have no effect unless this is on.
    setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, KeepIdleS);
    setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, KeepIntervalS);
    setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, KeepCount);
    setOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(UserTimeoutMs));
}
} // namespace

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this test a self-assignment would close the descriptor it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

// The caller now owns the descriptor; the -1 left behind keeps the destructor from closing it.
int Socket::release() {
    return std::exchange(fd_, -1);
}

int WaitFor(int fd, short events, int cancelFd, Clock::time_point deadline) {
    for (;;) {
        // poll skips a negative descriptor and leaves its revents 0, so a `cancelFd` of -1 never
        // cancels.
        pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        // Worked out anew each round, so that signals do not lengthen the wait.
        const int ready = ::poll(fds, 2, msLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // The cancel wins when both descriptors are ready.
        if (ready <= 0 || fds[1].revents != 0) return ready < 0 ? -1 : 0;
        // May hold POLLERR or POLLHUP, which poll reports unasked.
        return fds[0].revents;
    }
}

Socket ConnectToSite(const NetworkAddress& site, const NetworkTimeouts& timeouts,
                     OpenFailure& failure, int cancelFd) {
    const std::vector<Address> addresses = lookUp(site, timeouts.lookupMs, cancelFd, failure);
    if (addresses.empty()) {
        // The lookup succeeded but left no usable address. The test relies on `failure.reason`
        // being empty on entry.
        if (failure.reason.empty()) {
            failure.error = EHOSTUNREACH;
            failure.reason = "no such host";
        }
        return {};
    }
    // Starts after the lookup, so a slow name server takes nothing from the connect time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeouts.connectMs);
    int error = 0;
    // With 5000 ms and two addresses the first has 2500 ms; if it is refused after 100 ms, the
    // second has the 4900 ms left.
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // Each address that is left has its share of the time that is left.
        const auto share = (deadline - Clock::now()) / static_cast<int>(addresses.size() - i);
        Socket socket(
            ::socket(addresses[i].family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
        if (!socket) {
            // The system may lack this address family; the next address can still do.
            error = errno;
            continue;
        }
        error = connectTo(addresses[i], socket.fd(), Clock::now() + share, cancelFd);
        if (error == 0) {
            tune(socket.fd());
            return socket;
        }
    }
    // The error of the last address tried; those of earlier ones are overwritten.
    failure.error = error;
    failure.reason = connectReason(error);
    return {};
}

} // namespace vektnc
