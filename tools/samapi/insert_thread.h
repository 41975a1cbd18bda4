// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Inserts the rows of a new callbook on a thread of its own, so that reading the licence files
// and SQLite's work on the rows go on at the same time. Records are handed over in batches of
// about 64 KiB with at most a few batches waiting: the memory stays small whatever the set.

#include "callbook.h"
#include "sqlite.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vektnc::samapi {

class InsertThread {
public:
    // `insert` is the prepared insert of the callbook's eleven columns, on a connection that
    // nothing else uses until finish() has returned.
    InsertThread(sqlite3* db, sqlite3_stmt* insert);
    // Stops at once, leaving out what still waits (after a failure elsewhere).
    ~InsertThread();
    InsertThread(const InsertThread&) = delete;
    InsertThread& operator=(const InsertThread&) = delete;

    // Queues a record; false, with SQLite's reason, once an insert has failed.
    bool add(const CallbookRecord& record, std::string& error);
    // Returns when every record is in; false, with the reason, when one failed.
    bool finish(std::string& error);

private:
    static constexpr std::size_t BatchBytes = 64 * 1024;
    static constexpr std::size_t MostWaiting = 3;

    bool handOver(std::string& error);
    void run();
    // SQLite's reason when a row of the batch could not be inserted, else empty.
    std::string insertBatch(const std::string& batch);

    sqlite3* db_;
    sqlite3_stmt* insert_;
    std::string filling_; // the records not yet handed over: the identifier's 8 bytes, then each
                          // text as 2 length bytes and the text
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    std::vector<std::string> spare_; // emptied batches, to be filled again
    bool done_ = false;              // no more batches come
    std::string failure_;
    std::thread thread_; // last: it starts once the rest is made
};

} // namespace vektnc::samapi
