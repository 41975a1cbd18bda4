#pragma once
// Answers lookups from the callbook file. The file is opened when first needed and opened again
// whenever an import has put a new file in its place, so a running server serves the new data.

#include "platform/samapi/samapi_wire.h"
#include "sqlite.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace vektnc::samapi {

class CallbookReader {
public:
    // `log` receives a line whenever the callbook becomes unusable or usable again.
    CallbookReader(std::string path, std::function<void(const std::string&)> log)
        : path_(std::move(path)), log_(std::move(log)) {}

    // The reply to a request: the record, "not found", or an error status.
    Reply answer(const Request& request);
    // Opens the callbook when it is not open or was replaced since; false when it is unusable.
    bool ready();

private:
    bool open(std::string& error);
    void report(bool usable, const std::string& message);

    std::string path_;
    std::function<void(const std::string&)> log_;
    Database db_;
    Statement select_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool usable_ = false;
    bool reported_ = false;
};

} // namespace vektnc::samapi
