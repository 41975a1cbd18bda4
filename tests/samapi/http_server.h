// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A small HTTP server of the fetch tests' own, on the loopback: files by path with their dates,
// ranges (with If-Range), If-Modified-Since, a response cut short on request, and the requests
// it had. One connection at a time, on a thread started and ended with the object.

#include <cstddef>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace samapi_test {

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // http://127.0.0.1:PORT
    std::string url() const;
    void put(const std::string& path, std::string bytes, std::time_t modified);
    // The next response for `path` ends, the connection closed, after `bytes` of its body.
    void cutNext(const std::string& path, std::size_t bytes);

    struct Request {
        std::string path;
        std::string range;        // the Range header, or empty
        bool conditional = false; // If-Modified-Since or If-Range was sent
        int status = 0;
    };
    std::vector<Request> requests();

private:
    struct File {
        std::string bytes;
        std::time_t modified = 0;
        std::size_t cutAfter = std::string::npos;
    };
    void serve();
    void answer(int connection);

    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, File> files_;
    std::vector<Request> requests_;
    std::thread thread_;
};

// An HTTP date, as servers give Last-Modified.
std::string HttpDate(std::time_t time);

} // namespace samapi_test
