// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Answers lookups from the callbook file. The file is opened when first needed and opened again
// whenever an import has put a new file in its place, so a running server serves the new data;
// an update's day shows from the lookup after its commit (the file's write-ahead log lets the
// lookups read while it writes). Each lookup holds the callbook's swap lock shared
// (callbook_lock.h).

#include "callbook_lock.h"
#include "platform/samapi/samapi_wire.h"
#include "sqlite.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace vektnc::samapi {

class CallbookReader {
public:
    // `log` receives a line whenever the callbook becomes unusable or usable again. The readers
    // of one server share `lock`; without one, the reader makes its own.
    CallbookReader(std::string path, std::function<void(const std::string&)> log,
                   std::shared_ptr<LookupLock> lock = nullptr)
        : path_(std::move(path)), log_(std::move(log)), lock_(std::move(lock)) {}
    ~CallbookReader();
    CallbookReader(const CallbookReader&) = delete;
    CallbookReader& operator=(const CallbookReader&) = delete;

    // The reply to a request: the record, "not found", or an error status.
    Reply answer(const Request& request);
    // Opens the callbook when it is not open or was replaced since; false when it is unusable.
    bool ready();

private:
    bool open(std::string& error);
    bool readyUnderLock();
    void report(bool usable, const std::string& message);

    std::string path_;
    std::function<void(const std::string&)> log_;
    std::shared_ptr<LookupLock> lock_;
    Database db_;
    Statement select_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool usable_ = false;
    bool reported_ = false;
};

} // namespace vektnc::samapi
