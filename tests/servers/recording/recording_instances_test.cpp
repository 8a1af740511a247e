// Two recording server processes on one store, as a deployment runs them, sent uploads at the same
// moment: every upload is stored once and served by either, whether the store is one SQLite file
// or one PostgreSQL database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "servers/common/server_options.h"
#include "servers/recording/open_recording_store.h"
#include "support/server_process.h"
#include "tests/support/store_backend.h"

namespace ss::server {
namespace {

class RecordingInstances : public ::testing::TestWithParam<test::StoreBackend> {
 protected:
    void SetUp() override {
        place_ = std::make_unique<test::StorePlace>(GetParam());
        ASSERT_TRUE(place_->Ok()) << place_->Error();
        static int serial = 0;
        config_ = std::filesystem::temp_directory_path() /
                  ("ss-recording-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".json");
        std::ofstream(config_) << R"({"uploadsPerMinute": 0, "servedRecordings": 1000, "dbPoolSize": 3})";
        std::vector<std::string> args = place_->Arguments();
        args.insert(args.end(), {"--config", config_.string()});
        for (auto& s : servers_) {
            s = std::make_unique<test::ServerProcess>(SS_RECORDING_SERVER, "", args);
            ASSERT_TRUE(s->Start());
        }
    }
    void TearDown() override {
        for (auto& s : servers_) {
            if (s) {
                EXPECT_EQ(0, s->Signal(SIGTERM));
            }
        }
        std::filesystem::remove(config_);
    }
    httplib::Client Client(int side) const {
        httplib::Client c("127.0.0.1", servers_[static_cast<size_t>(side)]->port);
        c.set_read_timeout(30);
        return c;
    }
    static httplib::Params Upload(const std::string& name) {
        return {
            {"posRot", "1.5x2x-3x0x0x0x1x7x"}, {"level", "3"}, {"PLayerName", name}, {"Country", "English"}};
    }
    std::vector<std::string> ServedNames(int side) const {
        auto r = Client(side).Get("/results.json");
        std::vector<std::string> names;
        if (!r || r->status != 200) return names;
        for (const auto& rec : nlohmann::json::parse(r->body)) names.push_back(rec["PLayerName"]);
        return names;
    }

    std::unique_ptr<test::StorePlace> place_;
    std::filesystem::path config_;
    std::array<std::unique_ptr<test::ServerProcess>, 2> servers_;
};

TEST_P(RecordingInstances, UploadsThroughBothAreStoredOnceAndServedByEither) {
    // One served file built on each side first, so both have something cached to go stale.
    ASSERT_TRUE(ServedNames(0).empty());
    ASSERT_TRUE(ServedNames(1).empty());

    constexpr int kThreads = 6, kEach = 15;
    std::atomic<int> acked{0}, other{0};
    std::latch go(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client c = Client(t % 2);
            go.arrive_and_wait();
            for (int n = 0; n < kEach; ++n) {
                auto r = c.Post("/newfile.php", Upload("t" + std::to_string(t) + "-" + std::to_string(n)));
                (r && r->status == 200 ? acked : other)++;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(kThreads * kEach, acked.load());
    EXPECT_EQ(0, other.load());
    // A third party on the same store counts what the two stored.
    ServerOptions options;
    place_->Apply(options);
    std::string error;
    std::unique_ptr<RecordingStore> store = OpenRecordingStore(options, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(kThreads * kEach, store->Count(RecordingKind::Play));

    // Each side serves every upload, its own and the other's, once, and both serve the same.
    const std::vector<std::string> fromA = ServedNames(0), fromB = ServedNames(1);
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach),
              std::set<std::string>(fromA.begin(), fromA.end()).size());
    EXPECT_EQ(fromA.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(fromA, fromB);

    // An upload through one side shows on the other at once.
    ASSERT_EQ(200, Client(1).Post("/newfile.php", Upload("latest"))->status);
    EXPECT_EQ("latest", ServedNames(0).front());
}

SS_ON_BOTH_STORES(RecordingInstances);

}  // namespace
}  // namespace ss::server
