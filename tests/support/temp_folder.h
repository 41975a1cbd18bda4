// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A test's scratch folder, and files read whole.

#include <string>

namespace vektnc {

// A new empty folder under the system's temporary folder (TMPDIR, else /tmp), named from
// `prefix`, removed with what it holds. A test cannot go on without it: no folder ends the test
// program.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "vektnc-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);

} // namespace vektnc
