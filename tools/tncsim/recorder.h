// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every byte the terminal sends, one line each: the time in milliseconds since the simulator
// started (three decimals) and the byte's value in decimal, e.g. "1234.567 13". Changes of the
// line's hold come between them as the time and a word: "1300.250 XOFF", "XON", "CTS-LOW",
// "CTS-HIGH".

#include <cstdio>
#include <string>
#include <string_view>

namespace vektnc::tncsim {

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool open(const std::string& path);
    void record(std::string_view bytes, double ms);
    void note(const char* event, double ms);

private:
    std::FILE* file_ = nullptr;
};

} // namespace vektnc::tncsim
