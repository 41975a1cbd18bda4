#pragma once
// Builds a new callbook in a temporary file beside the old one and puts it in the old one's place
// only when it is complete: an import that fails on the way leaves the old callbook as it was.
// The rows go in on a thread of their own while the import reads on.
// The temporary file stays locked while the import runs; an import removes the ones that killed
// imports of the same callbook left (<callbook>.import-XXXXXX whose lock nobody holds).

#include "callbook.h"
#include "descriptor.h"
#include "insert_thread.h"
#include "sqlite.h"

#include <memory>
#include <string>

namespace vektnc::samapi {

class CallbookWriter {
public:
    // Creates the folder when needed and starts the new file; nothing, with the reason in
    // `error`, when that fails.
    static std::unique_ptr<CallbookWriter> begin(const std::string& path, std::string& error);
    // Removes the temporary file unless finish() succeeded.
    ~CallbookWriter();
    CallbookWriter(const CallbookWriter&) = delete;
    CallbookWriter& operator=(const CallbookWriter&) = delete;

    // Records must have distinct callsigns (finish() fails otherwise), unless
    // mayRepeatCallsigns() was called.
    bool add(const CallbookRecord& record, std::string& error);
    // From now on a record may have the callsign of one added before; the one added last stays.
    void mayRepeatCallsigns() { repeats_ = true; }
    // Indexes and commits the new file, writes it to the disk and renames it over the old one.
    bool finish(std::string& error);
    // After finish(): the records that gave way to a later one of their callsign.
    std::size_t dropped() const { return dropped_; }

private:
    CallbookWriter(std::string path, std::string temporary, Descriptor lock)
        : path_(std::move(path)), temporary_(std::move(temporary)), lock_(std::move(lock)) {}
    bool start(std::string& error);
    // After the index is built: removes all but the last row of each callsign with more than one.
    bool dropRepeats(std::string& error);

    std::string path_;
    std::string temporary_;
    // The temporary file, open and locked until SQLite has closed it (closing it earlier would
    // drop SQLite's own locks on the file).
    Descriptor lock_;
    Database db_;
    Statement insert_;
    std::unique_ptr<InsertThread> inserter_;
    bool finished_ = false;
    bool repeats_ = false;
    std::size_t dropped_ = 0;
};

} // namespace vektnc::samapi
