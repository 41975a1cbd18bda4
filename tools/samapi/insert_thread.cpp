#include "insert_thread.h"

#include <cstdint>

namespace vektnc::samapi {

namespace {

void appendText(std::string& batch, std::string_view text) {
    // A text comes from one line of at most UlsFile::MaxLine bytes.
    const auto size = static_cast<std::uint16_t>(text.size());
    batch.push_back(static_cast<char>(size & 0xff));
    batch.push_back(static_cast<char>(size >> 8));
    batch.append(text);
}

std::string_view takeText(const std::string& batch, std::size_t& at) {
    const std::size_t size = static_cast<unsigned char>(batch[at]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(batch[at + 1]))
                                 << 8;
    const std::string_view text(batch.data() + at + 2, size);
    at += 2 + size;
    return text;
}

} // namespace

InsertThread::InsertThread(sqlite3* db, sqlite3_stmt* insert)
    : db_(db), insert_(insert), thread_([this] { run(); }) {
    filling_.reserve(BatchBytes + 1024);
}

InsertThread::~InsertThread() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool InsertThread::add(const CallbookRecord& record, std::string& error) {
    for (const std::string_view text : {record.callsign, record.operatorClass, record.lastName,
                                        record.firstName, record.middleInitial, record.street,
                                        record.city, record.state, record.zip, record.serviceCode})
        appendText(filling_, text);
    return filling_.size() < BatchBytes || handOver(error);
}

bool InsertThread::handOver(std::string& error) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < MostWaiting || !failure_.empty(); });
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    waiting_.push_back(std::move(filling_));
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
    error = failure_;
    return failure_.empty();
}

void InsertThread::run() {
    for (;;) {
        std::string batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || done_; });
            if (waiting_.empty()) return;
            batch = std::move(waiting_.front());
            waiting_.pop_front();
        }
        changed_.notify_all(); // room for another batch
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
    for (std::size_t at = 0; at < batch.size();) {
        for (int column = 1; column <= 10; ++column) BindText(insert_, column, takeText(batch, at));
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        if (rc != SQLITE_DONE) return sqlite3_errmsg(db_);
    }
    return {};
}

} // namespace vektnc::samapi
