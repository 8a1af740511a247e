// The community answer convention, both ways: splitting, the status token, lenient numbers,
// record and name lists, and the answers the service writes reading back as they were meant.
#include "protocol/community_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ss::protocol {
namespace {

using Fields = std::vector<std::string>;

// The number of fields is the number of commas plus one, so an empty body still gives one empty
// field. Nothing is trimmed and a comma can't be escaped.
TEST(CommunityAnswer, SplitsAtEveryCommaKeepingEmptyFieldsAndSpaces) {
    struct Case {
        std::string body;
        Fields fields;
    } cases[] = {
        {"", {""}},
        {"Login Done", {"Login Done"}},
        {"Login Done,", {"Login Done", ""}},
        {"Login Done,,x", {"Login Done", "", "x"}},
        {" a , b ", {" a ", " b "}},
        {",", {"", ""}},
        {"Login Done,hello world,3,http://x/y?a=1", {"Login Done", "hello world", "3", "http://x/y?a=1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fields, SplitAnswer(c.body)) << '"' << c.body << '"';
}

// The whole first field is compared, with case and spaces counting. "Login Done ,5" fails because
// its first field ends in a space, and a line break before the comma fails the same way.
TEST(CommunityAnswer, OnlyTheExactTokenIsSuccess) {
    struct Case {
        std::string body;
        bool success;
    } cases[] = {
        {"Login Done", true},      {"Login Done,5", true},    {"login done,5", false},
        {"Login Done ,5", false},  {" Login Done,5", false},  {"", false},
        {"Login", false},          {"Error: no user", false}, {"LOGIN DONE", false},
        {"Login Done\n,5", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.success, IsSuccess(SplitAnswer(c.body))) << '"' << c.body << '"';
}

// Lenient means spaces, tabs and line breaks around the number and one leading sign. What is left
// must be decimal digits that fit in 32 bits; a fraction, an exponent or trailing letters refuse
// the whole field instead of giving a partial value.
TEST(CommunityAnswer, NumbersAreReadLeniently) {
    struct Case {
        std::string field;
        bool ok;
        // The smallest value is written in the table as -2147483647 - 1 because 2147483648 alone
        // doesn't fit in a 32-bit int.
        int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {" 42 ", true, 42},
        {"\t7\r\n", true, 7},
        {"+3", true, 3},
        {"-3", true, -3},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"1e3", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"+-1", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        // 12345 is no row's answer, so a success that forgets to store its result is noticed.
        int32_t v = 12345;
        EXPECT_EQ(c.ok, TryReadNumber(c.field, v)) << '"' << c.field << '"';
        if (c.ok) {
            EXPECT_EQ(c.value, v) << '"' << c.field << '"';
        }
        // ReadNumber has no way to report failure: it gives 0, so a caller can't tell a bad field
        // from a real "0".
        EXPECT_EQ(c.value, ReadNumber(c.field)) << '"' << c.field << '"';
    }
    EXPECT_EQ(5, NumberAt({"Login Done", "5"}, 1));
    // A field past the end reads as 0 as well, so callers needn't check the length first.
    EXPECT_EQ(0, NumberAt({"Login Done"}, 1));
}

// Field 0 is the token; record k, counted from 0, has its name at 1 + 3k and its id at 2 + 3k. In
// "Login Done,ann,7,x,bob" the second name is at 4, but there is no field 5, so only ann is read.
// A missing third field doesn't matter, and empty names and ids still count.
TEST(CommunityAnswer, RecordsAreTriplesReadOnceTheirIdExists) {
    struct Case {
        std::string body;
        std::vector<AnswerRecord> records;
    } cases[] = {
        {"Login Done", {}},
        {"Login Done,", {}},  // a name without an id
        {"Login Done,ann", {}},
        {"Login Done,ann,7", {{"ann", "7"}}},
        {"Login Done,ann,7,", {{"ann", "7"}}},
        {"Login Done,ann,7,x,bob", {{"ann", "7"}}},
        {"Login Done,ann,7,x,bob,8", {{"ann", "7"}, {"bob", "8"}}},
        {"Login Done,ann,7,x,bob,8,y", {{"ann", "7"}, {"bob", "8"}}},
        {"Login Done,,,", {{"", ""}}},
    };
    for (const Case& c : cases) {
        const auto got = ReadRecords(SplitAnswer(c.body));
        // The sizes must match before the loop, which indexes both lists by the same i.
        ASSERT_EQ(c.records.size(), got.size()) << c.body;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.records[i].name, got[i].name) << c.body;
            EXPECT_EQ(c.records[i].id, got[i].id) << c.body;
        }
    }
}

// Names are at fields 1, 3, 5 and so on, a step of two where records use three. The last example
// ends in a comma, so field 5 exists and gives an empty name.
TEST(CommunityAnswer, NamesSitAtOddFields) {
    EXPECT_EQ(Fields{}, ReadNames(SplitAnswer("Login Done")));
    EXPECT_EQ(Fields{"ann"}, ReadNames(SplitAnswer("Login Done,ann")));
    EXPECT_EQ(Fields{"ann"}, ReadNames(SplitAnswer("Login Done,ann,1")));
    EXPECT_EQ((Fields{"ann", "bob", ""}), ReadNames(SplitAnswer("Login Done,ann,1,bob,2,")));
}

TEST(CommunityAnswer, WhatTheServiceWritesReadsBack) {
    EXPECT_EQ("Login Done", SuccessAnswer({}));
    EXPECT_EQ("Login Done,hi,3,http://a/b", SuccessAnswer({"hi", "3", "http://a/b"}));
    // Bob's empty third value leaves a trailing comma, which keeps the triple complete. An empty
    // list is the bare token, with no comma that would read as an empty field.
    const std::string list = RecordListAnswer({{"ann", "7", "x"}, {"bob", "8", ""}});
    EXPECT_EQ("Login Done,ann,7,x,bob,8,", list);
    const auto records = ReadRecords(SplitAnswer(list));
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("bob", records[1].name);
    EXPECT_EQ("8", records[1].id);
    EXPECT_EQ("Login Done", RecordListAnswer({}));
    EXPECT_TRUE(ReadRecords(SplitAnswer(RecordListAnswer({}))).empty());
}

TEST(CommunityAnswer, SafeValuesAreTextWithoutCommaOrControlCharacter) {
    for (const char* safe : {"", "Ann Smith", "Çağrı ☃", "e\xcc\x81 \xf0\x9f\x99\x82", "\xc2\xa0"})
        EXPECT_TRUE(IsSafeValue(safe)) << safe;
    // Besides commas and control characters, malformed UTF-8 is refused: stray and cut-off bytes,
    // overlong forms, a surrogate, and a code point above U+10FFFF. The explicit length 3 keeps
    // the zero byte inside the string, which would otherwise end at "a".
    for (const std::string& bad :
         {std::string("a,b"), std::string("a\nb"), std::string("a\0b", 3), std::string("a\x7f"),
          std::string("a\xc2\x85"), std::string("\xff\xfe"), std::string("a\xc3"), std::string("\xc0\xaf"),
          std::string("\xe0\x80\xaf"), std::string("\xed\xa0\x80"), std::string("\xf4\x90\x80\x80"),
          std::string("\x80")})
        EXPECT_FALSE(IsSafeValue(bad)) << bad;
    // IsText allows the comma that IsSafeValue refuses, but still refuses control characters.
    EXPECT_TRUE(IsText("a,b"));
    EXPECT_FALSE(IsText("a\x01"));
}

// Encoding works on UTF-8 bytes, so "Ç" becomes two escapes. A space becomes %20, not a plus, and
// the percent sign is escaped too, so encoding a text twice changes it again.
TEST(CommunityAnswer, PercentEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ("abcXYZ019-._~", PercentEncode("abcXYZ019-._~"));
    EXPECT_EQ("a%20b%2Cc%26d%3De%3Ff%23g%2Bh%25", PercentEncode("a b,c&d=e?f#g+h%"));
    EXPECT_EQ("%C3%87", PercentEncode("Ç"));
    EXPECT_EQ("", PercentEncode(""));
}

}  // namespace
}  // namespace ss::protocol
