#include "servers/common/pg_pool.h"

#include <algorithm>
#include <utility>

namespace ss::server {

PgPool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), conn_(std::move(other.conn_)) {}

PgPool::Lease& PgPool::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        Release();
        pool_ = std::exchange(other.pool_, nullptr);
        conn_ = std::move(other.conn_);
    }
    return *this;
}

void PgPool::Lease::Release() {
    if (pool_ && conn_) pool_->GiveBack(std::move(conn_));
    pool_ = nullptr;
    conn_.reset();
}

PgPool::PgPool(std::string conninfo, int size, std::chrono::milliseconds waitLimit, std::string onConnect)
    : conninfo_(std::move(conninfo)),
      size_(std::max(1, size)),
      waitLimit_(waitLimit),
      onConnect_(std::move(onConnect)) {}

PgPool::~PgPool() = default;

PgPool::Lease PgPool::Acquire(std::string* why) {
    std::unique_ptr<PgConnection> conn;
    {
        std::unique_lock lock(mutex_);
        if (!freed_.wait_for(lock, waitLimit_, [&] { return !idle_.empty() || created_ < size_; })) {
            if (why) *why = "all " + std::to_string(size_) + " database connections stayed busy";
            return Lease();
        }
        if (!idle_.empty()) {
            conn = std::move(idle_.back());
            idle_.pop_back();
        } else {
            conn = std::make_unique<PgConnection>(conninfo_);
            ++created_;
        }
    }
    // Connecting happens outside the lock: a slow or refused connect holds up nobody else.
    if (!conn->Healthy()) {
        bool ready = conn->Connect(why);
        if (ready && !onConnect_.empty() && !conn->Run(onConnect_).Ok()) {
            if (why) *why = conn->LastError();
            conn->Disconnect();
            ready = false;
        }
        if (!ready) {
            GiveBack(std::move(conn));
            return Lease();
        }
    }
    return Lease(this, std::move(conn));
}

int PgPool::Created() const {
    std::lock_guard lock(mutex_);
    return created_;
}

void PgPool::GiveBack(std::unique_ptr<PgConnection> conn) {
    // Whoever held it may have stopped half-way through a transaction; the next holder must
    // start clean, so such a connection is closed and reopened on its next use.
    if (conn->InTransaction()) conn->Disconnect();
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(conn));
    }
    freed_.notify_one();
}

}  // namespace ss::server
