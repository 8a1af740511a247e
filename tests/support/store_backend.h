#pragma once
// One suite of server tests, run on both stores: a fresh SQLite data directory, or a database of
// its own on the shared PostgreSQL cluster. A parameterised suite is instantiated twice,
//   SS_ON_BOTH_STORES(MySuite);
// which names its tests Sqlite/MySuite.Test/sqlite and Pg/MySuite.Test/postgres (the Pg ones
// run beside the cluster ctest starts for them).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "servers/common/server_options.h"
#include "tests/support/pg_cluster.h"

namespace ss::test {

enum class StoreBackend { Sqlite, Postgres };

class StorePlace {
 public:
    explicit StorePlace(StoreBackend backend) : backend_(backend) {
        if (backend == StoreBackend::Postgres) {
            pg_ = std::make_unique<PgTestDatabase>();
            if (!pg_->Ok()) error_ = pg_->Error();
            return;
        }
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("ss-store-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir_);
    }
    ~StorePlace() {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    StorePlace(const StorePlace&) = delete;
    StorePlace& operator=(const StorePlace&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    StoreBackend Backend() const { return backend_; }
    // The options of a server keeping its data here.
    void Apply(server::ServerOptions& options) const {
        if (pg_) {
            options.db = pg_->Url();
            options.dataDir.clear();
        } else {
            options.dataDir = dir_.string();
            options.db.clear();
        }
    }
    // The command-line arguments saying the same.
    std::vector<std::string> Arguments() const {
        if (pg_) return {"--db", pg_->Url()};
        return {"--data", dir_.string()};
    }

 private:
    StoreBackend backend_;
    std::filesystem::path dir_;
    std::unique_ptr<PgTestDatabase> pg_;
    std::string error_;
};

inline std::string StoreBackendName(const ::testing::TestParamInfo<StoreBackend>& info) {
    return info.param == StoreBackend::Sqlite ? "sqlite" : "postgres";
}

}  // namespace ss::test

#define SS_ON_BOTH_STORES(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::Values(::ss::test::StoreBackend::Sqlite), \
                             ::ss::test::StoreBackendName);                                      \
    INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(::ss::test::StoreBackend::Postgres),   \
                             ::ss::test::StoreBackendName)
