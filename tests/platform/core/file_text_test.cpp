// Whole-file reads into a kept buffer, and the check that a file still holds a text.
#include "platform/core/file_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ss::test {
namespace {

class FileTextTest : public ::testing::Test {
 protected:
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Replaces any earlier file of that name and returns its full path. The stream is a temporary,
    // so it is flushed and closed before the path is handed back for reading.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const std::filesystem::path dir_ = std::filesystem::path(::testing::TempDir()) / "file-text";
};

TEST_F(FileTextTest, ReadsWholeFilesIntoAReusedBuffer) {
    const std::string big(300000, 'x');
    // The length is given because the text contains a zero byte, which would otherwise cut it to
    // "a".
    const std::string binary("a\0b\r\nc", 6);
    std::string buffer = "left over from before";
    // The long text comes first, so the shorter and empty ones after it would show any bytes left
    // in the buffer.
    for (const std::string& text : {big, std::string("short"), std::string(), binary}) {
        ASSERT_TRUE(FileText::Read(Write("f.txt", text), buffer));
        EXPECT_EQ(buffer, text);
    }
    // A failed read must also empty the buffer, so a caller cannot mistake old contents for the
    // file's.
    buffer = "stale";
    EXPECT_FALSE(FileText::Read((dir_ / "missing.txt").string(), buffer));
    EXPECT_EQ(buffer, "");
    buffer = "stale";
    EXPECT_FALSE(FileText::Read(dir_.string(), buffer)) << "a folder is no file";
    EXPECT_EQ(buffer, "");
}

TEST_F(FileTextTest, HoldsOnlyTheSameBytes) {
    const std::string path = Write("p.json", R"({"n": 1})");
    struct Case {
        const char* what;
        std::string path, text;
        bool holds;
    };
    // The file holds 8 bytes; the other texts have 8, 9 and 7, so both the size and the content
    // have to be compared. The missing file and the folder are asked about an empty text, which
    // must not count as a match.
    const Case cases[] = {
        {"the same text", path, R"({"n": 1})", true},
        {"same size, other bytes", path, R"({"n": 2})", false},
        {"a longer text", path, R"({"n": 10})", false},
        {"a shorter text", path, R"({"n":1})", false},
        {"no such file", (dir_ / "none.json").string(), "", false},
        {"a folder", dir_.string(), "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileText::Holds(c.path, c.text), c.holds) << c.what;
    // An existing empty file does hold the empty text, unlike the missing one above.
    Write("empty.json", "");
    EXPECT_TRUE(FileText::Holds((dir_ / "empty.json").string(), ""));
}

}  // namespace
}  // namespace ss::test
