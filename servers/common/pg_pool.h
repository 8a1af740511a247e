#pragma once
// A fixed number of PostgreSQL connections shared by a server's request threads.
//
// Contract:
// - At most `size` connections are ever open; they are opened when first needed.
// - Acquire waits up to `waitLimit` for a free connection, then gives up (the request answers
//   "busy" instead of queueing without end). A connection that broke is reopened when it is
//   handed out next, so the pool recovers by itself once the database is back.
// - A Lease gives its connection back when it goes. A connection left inside a transaction
//   (its holder gave up half-way) is dropped rather than handed to the next request.
// - Thread-safe.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "servers/common/pg_connection.h"

namespace ss::server {

class PgPool {
 public:
    class Lease {
     public:
        Lease() = default;
        ~Lease() { Release(); }
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        explicit operator bool() const { return conn_ != nullptr; }
        PgConnection& operator*() const { return *conn_; }
        PgConnection* operator->() const { return conn_.get(); }
        // Hands the connection back now.
        void Release();

     private:
        friend class PgPool;
        Lease(PgPool* pool, std::unique_ptr<PgConnection> conn) : pool_(pool), conn_(std::move(conn)) {}
        PgPool* pool_ = nullptr;
        std::unique_ptr<PgConnection> conn_;
    };

    // `onConnect`: fixed SQL of ours run on every connection as it opens (session settings).
    PgPool(std::string conninfo, int size,
           std::chrono::milliseconds waitLimit = std::chrono::milliseconds(5000), std::string onConnect = "");
    ~PgPool();
    PgPool(const PgPool&) = delete;
    PgPool& operator=(const PgPool&) = delete;

    // A connected connection, or an empty lease with the reason (pool busy, database down).
    Lease Acquire(std::string* why);

    int Size() const { return size_; }
    // Connections that exist now (leased or idle).
    int Created() const;

 private:
    void GiveBack(std::unique_ptr<PgConnection> conn);

    const std::string conninfo_;
    const int size_;
    const std::chrono::milliseconds waitLimit_;
    const std::string onConnect_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    int created_ = 0;
};

}  // namespace ss::server
