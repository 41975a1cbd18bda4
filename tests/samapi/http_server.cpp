// SPDX-License-Identifier: GPL-2.0-or-later
#include "http_server.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace samapi_test {

namespace {

// The value of a header in a request's head, or empty.
std::string header(const std::string& head, const std::string& name) {
    std::string lower;
    for (const char c : head) lower.push_back(static_cast<char>(std::tolower(c)));
    const std::string key = "\r\n" + name + ":";
    const auto at = lower.find(key);
    if (at == std::string::npos) return {};
    std::size_t begin = at + key.size();
    while (begin < head.size() && head[begin] == ' ') ++begin;
    return head.substr(begin, head.find("\r\n", begin) - begin);
}

std::time_t parseDate(const std::string& text) {
    std::tm utc{};
    if (strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc) == nullptr) return -1;
    return timegm(&utc);
}

void sendAll(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string HttpDate(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

HttpServer::HttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(stop_, O_CLOEXEC) != 0)
        throw std::runtime_error("no loopback HTTP server");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
    const char byte = 0;
    if (write(stop_[1], &byte, 1) != 1) std::perror("HttpServer");
    thread_.join();
    close(listener_);
    close(stop_[0]);
    close(stop_[1]);
}

std::string HttpServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void HttpServer::put(const std::string& path, std::string bytes, std::time_t modified) {
    const std::lock_guard lock(mutex_);
    files_[path] = File{std::move(bytes), modified};
}

void HttpServer::cutNext(const std::string& path, std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    files_[path].cutAfter = bytes;
}

std::vector<HttpServer::Request> HttpServer::requests() {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void HttpServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        close(connection);
    }
}

void HttpServer::answer(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd fd{connection, POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0) return;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    const auto space = head.find(' ');
    const std::string path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    Request request{path, header(head, "range"), false, 0};
    const std::string ifRange = header(head, "if-range");
    const std::string ifModified = header(head, "if-modified-since");
    request.conditional = !ifRange.empty() || !ifModified.empty();

    std::unique_lock lock(mutex_);
    const auto found = files_.find(path);
    std::string response;
    std::string body;
    std::size_t cut = std::string::npos;
    if (found == files_.end()) {
        request.status = 404;
        response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
    } else {
        File& file = found->second;
        const std::string lastModified = "Last-Modified: " + HttpDate(file.modified) + "\r\n";
        std::size_t from = 0;
        const bool ranged = request.range.starts_with("bytes=") &&
                            (ifRange.empty() || ifRange == HttpDate(file.modified));
        if (ranged) from = std::stoull(request.range.substr(6));
        if (!ifModified.empty() && parseDate(ifModified) >= file.modified) {
            request.status = 304;
            response = "HTTP/1.1 304 Not Modified\r\n" + lastModified;
        } else if (ranged && from >= file.bytes.size()) {
            request.status = 416;
            response = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n";
        } else {
            body = file.bytes.substr(from);
            request.status = ranged ? 206 : 200;
            response = ranged ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                    std::to_string(from) + "-" +
                                    std::to_string(file.bytes.size() - 1) + "/" +
                                    std::to_string(file.bytes.size()) + "\r\n"
                              : std::string("HTTP/1.1 200 OK\r\n");
            response += lastModified + "Content-Length: " + std::to_string(body.size()) + "\r\n";
            cut = std::exchange(file.cutAfter, std::string::npos);
        }
    }
    requests_.push_back(request);
    lock.unlock();
    sendAll(connection, response + "Connection: close\r\n\r\n" + body.substr(0, cut));
}

} // namespace samapi_test
