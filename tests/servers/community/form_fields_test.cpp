// How the community service reads a URL-encoded query or form.
#include "servers/community/form_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ss::server {
namespace {

// Runs a table of encoded strings through FormFields::Parse and checks the field count, then each
// expected name and value.
TEST(FormFields, DecodesAndSplitsLikeABrowserForm) {
    struct Case {
        std::string encoded;
        std::vector<std::pair<std::string, std::string>> fields;  // expected name and value
        // Counts distinct names, not pairs: "a=1&a=2" gives 1 and keeps the first value, and the
        // empty pieces of "&&a=1&" add nothing.
        size_t size;
    } cases[] = {
        {"", {}, 0},
        {"name=", {{"name", ""}}, 1},
        {"name", {{"name", ""}}, 1},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}, 2},
        {"myid=Ann%2CBob%2C3", {{"myid", "Ann,Bob,3"}}, 1},
        {"key=a+b%20c", {{"key", "a b c"}}, 1},
        {"mail=x%40y.z&subject=Hi%21%0Athere", {{"mail", "x@y.z"}, {"subject", "Hi!\nthere"}}, 2},
        {"name=%C3%87a%C4%9Fr%C4%B1", {{"name", "Çağrı"}}, 1},
        {"bad=%zz%4&end=%", {{"bad", "%zz%4"}, {"end", "%"}}, 2},
        {"a=1&a=2", {{"a", "1"}}, 1},
        {"&&a=1&", {{"a", "1"}}, 1},
        {"x=1=2", {{"x", "1=2"}}, 1},
        {"%6Eame=v", {{"name", "v"}}, 1},
    };
    for (const Case& c : cases) {
        const FormFields f = FormFields::Parse(c.encoded);
        EXPECT_EQ(c.size, f.Size()) << c.encoded;
        // Has is checked beside Get because Get also answers "" for an absent name, so "name="
        // could pass on Get alone.
        for (const auto& [name, value] : c.fields) {
            EXPECT_TRUE(f.Has(name)) << c.encoded << " " << name;
            EXPECT_EQ(value, f.Get(name)) << c.encoded << " " << name;
        }
    }
    EXPECT_EQ("", FormFields::Parse("a=1").Get("missing"));
}

}  // namespace
}  // namespace ss::server
