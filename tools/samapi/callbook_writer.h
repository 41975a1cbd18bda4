// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Builds a new callbook in a temporary file beside the old one and puts it in the old one's place
// only when it is complete: an import that fails on the way leaves the old callbook as it was.
// The rows go in on a thread of their own while the import reads on.
// The temporary file stays locked while the import runs; an import removes the ones that killed
// imports of the same callbook left (<callbook>.import-XXXXXX whose lock nobody holds). The
// callbook's writer's lock is held from the start (an update waits for the import, and then
// applies its day to the new callbook), the swap lock while the new file takes the old one's
// place (callbook_lock.h).

#include "callbook.h"
#include "callbook_lock.h"
#include "descriptor.h"
#include "insert_thread.h"
#include "sqlite.h"

#include <functional>
#include <memory>
#include <string>

namespace vektnc::samapi {

class CallbookWriter {
public:
    // Creates the folder when needed and starts the new file; nothing, with the reason in
    // `error`, when that fails. Another import or update of the callbook is waited for, after a
    // line to `note`.
    static std::unique_ptr<CallbookWriter> begin(
        const std::string& path, std::string& error,
        const std::function<void(const std::string&)>& note = [](const std::string&) {});
    // Removes the temporary file unless finish() succeeded.
    ~CallbookWriter();
    CallbookWriter(const CallbookWriter&) = delete;
    CallbookWriter& operator=(const CallbookWriter&) = delete;

    // Records must have distinct callsigns (finish() fails otherwise), unless
    // mayRepeatCallsigns() was called.
    bool add(const CallbookRecord& record, std::string& error);
    // From now on a record may have the callsign of one added before; the one added last stays.
    void mayRepeatCallsigns() { repeats_ = true; }
    // Indexes and commits the new file with the day of its data (YYYY-MM-DD), writes it to the
    // disk and renames it over the old one.
    bool finish(const std::string& date, std::string& error);
    // After finish(): the records that gave way to a later one of their callsign.
    std::size_t dropped() const { return dropped_; }

private:
    CallbookWriter(std::string path, std::string temporary, Descriptor lock)
        : path_(std::move(path)), temporary_(std::move(temporary)), lock_(std::move(lock)),
          callbookLock_(path_) {}
    bool start(std::string& error);
    // After the index is built: removes all but the last row of each callsign with more than one.
    bool dropRepeats(std::string& error);
    // The new file in the old one's place, under the swap lock.
    bool replace(std::string& error);

    std::string path_;
    std::string temporary_;
    // The temporary file, open and locked until SQLite has closed it (closing it earlier would
    // drop SQLite's own locks on the file).
    Descriptor lock_;
    CallbookLock callbookLock_;
    Database db_;
    Statement insert_;
    std::unique_ptr<InsertThread> inserter_;
    bool finished_ = false;
    bool repeats_ = false;
    std::size_t dropped_ = 0;
};

} // namespace vektnc::samapi
