#pragma once
// The PostgreSQL the server tests run against: a throwaway cluster of scripts/pg-cluster.
//
// Shared() is the one cluster of the run: SS_PG_URL when set, else the cluster ctest started for
// the tests named Pg* (SS_PG_STATE), else one started for this test program and stopped when it
// exits. Tests that stop and start the database get a cluster of their own (StartOwn).
// A cluster that could not start is reported by Ok()/Error(): tests assert on it and fail with
// the reason, they never skip.
#include <memory>
#include <string>

namespace ss::test {

class PgCluster {
 public:
    static PgCluster& Shared();
    static std::unique_ptr<PgCluster> StartOwn();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    // The maintenance database's URL.
    const std::string& Url() const { return url_; }
    // The same server, another database.
    std::string UrlOf(const std::string& database) const;

    // Own clusters only: stop the postmaster keeping the data, and start it again on the same
    // port. "immediate" halts like a crash.
    bool Halt(std::string* why, const char* mode = "fast");
    bool Resume(std::string* why);

 private:
    PgCluster() = default;
    bool Script(const std::string& args, std::string* output) const;
    bool ReadUrl();

    std::string url_;
    std::string error_;
    std::string state_;  // our state directory, when we started the cluster
    bool owned_ = false;
};

// A fresh, empty database for one test, dropped when it goes.
class PgTestDatabase {
 public:
    explicit PgTestDatabase(PgCluster& cluster = PgCluster::Shared());
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Url() const { return url_; }
    const std::string& Name() const { return name_; }

 private:
    PgCluster& cluster_;
    std::string name_;
    std::string url_;
    std::string error_;
};

}  // namespace ss::test
