// SPDX-License-Identifier: GPL-2.0-or-later
#include "insert_thread.h"

#include <cstdint>
#include <cstring>

namespace vektnc::samapi {

namespace {

// A text comes from one line of at most UlsFile::MaxLine bytes: its size fits in 2 bytes.
char* putText(char* at, std::string_view text) {
    // The low byte goes first, as takeText reads it: a size of 300 is stored as 44 and 1, and 44 +
    // 1 * 256 gives 300 again.
    at[0] = static_cast<char>(text.size() & 0xff);
    at[1] = static_cast<char>(text.size() >> 8);
    if (!text.empty()) std::memcpy(at + 2, text.data(), text.size()); // an empty one may be null
    return at + 2 + text.size();
}

std::string_view takeText(const std::string& batch, std::size_t& at) {
    // Through unsigned char, because a plain char may be signed: a byte of 200 would come out as
    // -56 and spoil the size.
    const std::size_t size = static_cast<unsigned char>(batch[at]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(batch[at + 1]))
                                 << 8;
    // A view into the batch, not a copy: it holds only while the batch is left unchanged.
    const std::string_view text(batch.data() + at + 2, size);
    at += 2 + size;
    return text;
}

} // namespace

InsertThread::InsertThread(sqlite3* db, sqlite3_stmt* insert)
    : db_(db), insert_(insert), thread_([this] { run(); }) {
    // The thread is already running here, but run() does not touch `filling_`. The extra 1024
    // bytes give the record that takes a batch past BatchBytes room without a new allocation.
    filling_.reserve(BatchBytes + 1024);
}

InsertThread::~InsertThread() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
        // With nothing waiting and `done_` set, run() ends after the batch it has in hand, if any.
        waiting_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool InsertThread::add(const CallbookRecord& record, std::string& error) {
    const std::string_view texts[] = {record.callsign,   record.operatorClass, record.lastName,
                                      record.firstName,  record.middleInitial, record.street,
                                      record.city,       record.state,         record.zip,
                                      record.serviceCode};
    // Ten texts of 60 bytes in all take 8 + 10 * 2 + 60 = 88 bytes.
    std::size_t size = sizeof record.id;
    for (const std::string_view text : texts) size += 2 + text.size();
    // The record written in place, in one step of the batch's size: the identifier, then the
    // texts.
    const std::size_t at = filling_.size();
    filling_.resize(at + size);
    char* end = filling_.data() + at;
    std::memcpy(end, &record.id, sizeof record.id);
    end += sizeof record.id;
    for (const std::string_view text : texts) end = putText(end, text);
    return filling_.size() < BatchBytes || handOver(error);
}

bool InsertThread::handOver(std::string& error) {
    std::unique_lock lock(mutex_);
    // A failure has to end the wait too: the thread has stopped by then and will make no more
    // room.
    changed_.wait(lock, [this] { return waiting_.size() < MostWaiting || !failure_.empty(); });
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    waiting_.push_back(std::move(filling_));
    // A moved-from string may hold anything, so it is emptied before records are added to it.
    filling_.clear();
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool InsertThread::finish(std::string& error) {
    if (!filling_.empty() && !handOver(error)) return false;
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    thread_.join();
    // Read without the lock: after the join no other thread is left to write it.
    error = failure_;
    return failure_.empty();
}

void InsertThread::run() {
    for (;;) {
        std::string batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || done_; });
            // `done_` alone does not end the thread: the batches still waiting go in first, so
            // finish() leaves none out.
            if (waiting_.empty()) return;
            batch = std::move(waiting_.front());
            waiting_.pop_front();
        }
        changed_.notify_all(); // room for another batch
        // Runs without the lock, so that add() can hand over further batches meanwhile.
        std::string failure = insertBatch(batch);
        batch.clear();
        const std::lock_guard lock(mutex_);
        if (!failure.empty()) {
            failure_ = std::move(failure);
            waiting_.clear();
            changed_.notify_all();
            return;
        }
        spare_.push_back(std::move(batch));
    }
}

std::string InsertThread::insertBatch(const std::string& batch) {
    // Held here, not read from beside `filling_` for every text: the reading thread keeps
    // changing that.
    sqlite3_stmt* const insert = insert_;
    for (std::size_t at = 0; at < batch.size();) {
        std::int64_t id;
        // Copied out, as the texts before it can leave an identifier at any address.
        std::memcpy(&id, batch.data() + at, sizeof id);
        at += sizeof id;
        sqlite3_bind_int64(insert, 1, id);
        // Columns 2 to 11 take the texts in the order of the list in add(); a change to one needs
        // the same change to the other.
        for (int column = 2; column <= 11; ++column) BindText(insert, column, takeText(batch, at));
        const int rc = sqlite3_step(insert);
        // The statement must be reset before values can be bound for the next row. After a failed
        // step, sqlite3_errmsg still gives that step's reason.
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) return sqlite3_errmsg(db_);
    }
    return {};
}

} // namespace vektnc::samapi
