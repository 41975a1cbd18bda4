// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a ULS file's bytes come from: a regular file, or a member of a zip file inflated as it is
// read (zip_member.h).

#include "descriptor.h"

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>

namespace vektnc::samapi {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `into`; 0 at the end. False, with the reason in `error`, when the
    // bytes cannot be had.
    virtual bool read(char* into, std::size_t size, std::size_t& got, std::string& error) = 0;
};

// A regular file opened for reading without waiting (a FIFO, a folder or a device in its place
// is refused at once, never read); none, with the reason naming the file, when it cannot be
// used. `modified` receives its modification time.
Descriptor OpenRegular(const std::string& path, std::time_t& modified, std::string& error);

// The same file's bytes.
std::unique_ptr<ByteSource> OpenRegularFile(const std::string& path, std::time_t& modified,
                                            std::string& error);

} // namespace vektnc::samapi
