// SPDX-License-Identifier: GPL-2.0-or-later
#include "recorder.h"

namespace vektnc::tncsim {

// Writes timed lines to a file that open() starts empty. Until open() has succeeded, record() and
// note() do nothing; after that each call flushes, so the file can be followed while the program
// runs.
Recorder::~Recorder() {
    if (file_ != nullptr) std::fclose(file_);
}

bool Recorder::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Recorder::record(std::string_view bytes, double ms) {
    if (file_ == nullptr) return;
    for (const char c : bytes) std::fprintf(file_, "%.3f %u\n", ms, static_cast<unsigned char>(c));
    std::fflush(file_);
}

void Recorder::note(const char* event, double ms) {
    if (file_ == nullptr) return;
    std::fprintf(file_, "%.3f %s\n", ms, event);
    std::fflush(file_);
}

} // namespace vektnc::tncsim
