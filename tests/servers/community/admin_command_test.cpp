// The service's admin command: what it stores, what it lists, and that it refuses what the game's
// one-line answers could not carry, before touching anything.
#include "servers/community/admin_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "servers/community/sqlite_community_store.h"

namespace ss::server {
namespace {

namespace fs = std::filesystem;

// Exit status and standard output of one run; what the command writes to its error stream is
// thrown away.
struct AdminRun {
    int status;
    std::string out;
};

class AdminCommandTest : public ::testing::Test {
 protected:
    // The process id and the test's name make the directory its own, so tests running side by side
    // don't share a store.
    AdminCommandTest() {
        dir_ = fs::temp_directory_path() / ("community-admin-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    ~AdminCommandTest() override { fs::remove_all(dir_); }

    // Runs the command inside this process: {"weather", "3"} becomes admin --data <dir> weather 3,
    // an argument count of 5.
    AdminRun Admin(std::vector<std::string> args) {
        // Must come before the pointers are taken, because inserting can move the strings they
        // point into.
        args.insert(args.begin(), {"admin", "--data", dir_.string()});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        AdminRun r{AdminCommand::Main(static_cast<int>(argv.size()), argv.data(), out, err), ""};
        std::rewind(out);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) r.out.append(buf, n);
        std::fclose(out);
        std::fclose(err);
        return r;
    }
    // Opens the store on first use and not in the constructor, so a test that never calls it can
    // check that the command made no file. It reads the same directory the command writes, which
    // shows that the values really reached the disk.
    SqliteCommunityStore& Store() {
        if (!opened_) {
            std::string error;
            EXPECT_TRUE(store_.Open(dir_.string(), error)) << error;
            opened_ = true;
        }
        return store_;
    }

    fs::path dir_;

 private:
    SqliteCommunityStore store_;
    bool opened_ = false;
};

TEST_F(AdminCommandTest, SetsTheServiceWideValues) {
    EXPECT_EQ(0, Admin({"weather", "3"}).status);
    EXPECT_EQ(0, Admin({"opponents", "1"}).status);
    EXPECT_EQ(0, Admin({"startup", "Hello there", "4", "https://example.com/a?b=1"}).status);
    // The expected values differ from the 0 passed in, so a value that was never stored can't slip
    // through.
    EXPECT_EQ(3, Store().Value("weather", 0));
    EXPECT_EQ(1, Store().Value("opponents", 0));
    const auto startup = Store().Startup();
    ASSERT_TRUE(startup);
    EXPECT_EQ("Hello there", startup->text);
    EXPECT_EQ(4, startup->version);
    EXPECT_EQ("https://example.com/a?b=1", startup->link);
    EXPECT_EQ(0, Admin({"startup", "--clear"}).status);
    EXPECT_FALSE(Store().Startup());
}

TEST_F(AdminCommandTest, MessagesGoToAPlayerByNameOrIdAndListingsPrint) {
    // Filled in by ClaimName(); the messages below are looked up by it.
    int64_t id = 0;
    ASSERT_EQ(CommunityStore::Claim::Created, Store().ClaimName("Ann", "hash", id));
    EXPECT_EQ(0, Admin({"message", "Ann", "Welcome back"}).status);
    EXPECT_EQ("Welcome back", Store().OpenAdminMessage(id)->text);
    // "#" and a number picks the player by id instead of by name. The optional last argument is
    // the message's version, and the newer message is now the open one.
    EXPECT_EQ(0, Admin({"message", "#" + std::to_string(id), "Second", "7"}).status);
    EXPECT_EQ(7, Store().OpenAdminMessage(id)->version);
    // A well-formed command that names an unknown player ends with 1; a malformed one ends with 2,
    // as the next test shows.
    EXPECT_EQ(1, Admin({"message", "Nobody", "Hi"}).status);
    ASSERT_NE(0, Store().AddContact(id, "a@b.c", "Nice game"));
    // Listings are one line an entry with tabs between the fields, so spaces in a message don't
    // split it.
    EXPECT_EQ("1\t1\ta@b.c\tNice game\n", Admin({"contacts"}).out);
    EXPECT_EQ("1\tAnn\n", Admin({"players", "5"}).out);
}

TEST_F(AdminCommandTest, RefusesWhatAnAnswerCannotCarry) {
    // Rows cover a missing or unknown command, too few or too many arguments, and numbers that
    // aren't numbers. The rest concern text: the game's answers put commas between their fields,
    // so a comma in a message or link would shift everything after it, and a line break would end
    // the one line. A message of 201 letters is too long, and a link with the javascript scheme is
    // refused.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"weather"},
        {"weather", "rainy"},
        {"weather", "1", "2"},
        {"startup", "Hi, all", "1", "https://example.com"},
        {"startup", "Hi", "x", "https://example.com"},
        {"startup", "Hi", "1", "javascript:alert(1)"},
        {"startup", "Hi", "1", "https://example.com/a,b"},
        {"startup", "Line\nbreak", "1", "https://example.com"},
        {"message", "Ann"},
        {"message", "Ann", "a,b"},
        {"message", "Ann", std::string(201, 'x')},
        {"contacts", "many"},
    };
    for (const auto& args : bad) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(2, Admin(args).status) << joined;
    }
    EXPECT_FALSE(fs::exists(dir_ / SqliteCommunityStore::kFileName)) << "refused before the store was made";
}

}  // namespace
}  // namespace ss::server
