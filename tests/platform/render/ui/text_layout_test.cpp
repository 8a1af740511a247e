/*
 * Lays out short strings with a real font and checks the line count, the bounds and the quads that
 * come back. The fixture shares one atlas between the tests, while each test gets its own quad
 * list, which Layout fills when given a pointer to it; tests that need just the measurements pass
 * null. The last test leaves layout aside and compares atlases loaded after a request to bake
 * ahead, along with the warning for a file that cannot be read.
 */
#include "platform/render/ui/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace ss {
namespace {

class RenderTextLayout : public ::testing::Test {
 protected:
    // Baked once for the whole suite, since the layout tests use the same font and need no fresh
    // copy.
    static void SetUpTestSuite() {
        font_ = new FontAtlas();
        font_->Load(FontAtlas::kRegularPath);
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    // Starts from inside-out bounds so that the first quad sets all four sides. An empty list
    // would come back as a rect of negative size, so check that there are quads before trusting
    // the result.
    static UiRect Union(const std::vector<TextLayout::Quad>& quads) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& q : quads) {
            x0 = std::min(x0, q.rect.x), y0 = std::min(y0, q.rect.y);
            x1 = std::max(x1, q.rect.Right()), y1 = std::max(y1, q.rect.Bottom());
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    static FontAtlas* font_;
    std::vector<TextLayout::Quad> quads_;
};
FontAtlas* RenderTextLayout::font_ = nullptr;

TEST_F(RenderTextLayout, WrapsAtSpacesToStayInsideTheRectWidth) {
    ASSERT_TRUE(font_->Loaded());
    const UiRect rect{100, 200, 400, 1000};
    TextStyle style;
    style.size = 50;
    const char* text = "Jump as high as you can and land on your feet";
    const TextLayout::Result wrapped = TextLayout::Layout(*font_, text, rect, style, &quads_);
    EXPECT_GT(wrapped.lines, 2);
    ASSERT_FALSE(quads_.empty());
    // Letters may overhang the pen a little ('J' reaches left of it); advances stay inside.
    const UiRect ink = Union(quads_);
    const float overhang = style.size * 0.1f;
    EXPECT_GE(ink.x, rect.x - overhang);
    EXPECT_LE(ink.Right(), rect.Right() + overhang);
    EXPECT_GE(wrapped.bounds.x, rect.x);
    EXPECT_LE(wrapped.bounds.Right(), rect.Right());
    EXPECT_GE(ink.y, rect.y);
    // One quad per visible letter, none for the spaces.
    size_t letters = 0;
    for (const char* p = text; *p; ++p) letters += *p != ' ';
    EXPECT_EQ(quads_.size(), letters);

    style.wrap = false;
    // Emptied first so that no quad of the wrapped layout can count in the Union below.
    quads_.clear();
    const TextLayout::Result single = TextLayout::Layout(*font_, text, rect, style, &quads_);
    EXPECT_EQ(single.lines, 1);
    EXPECT_GT(Union(quads_).Right(), rect.Right());  // overflows instead of wrapping
    EXPECT_GT(single.bounds.width, wrapped.bounds.width);
}

TEST_F(RenderTextLayout, BreaksAtNewlinesAndInsideWordsTooWideForTheRect) {
    TextStyle style;
    style.size = 40;
    // The rect is far wider than either line, so the second line can come from the newline alone.
    EXPECT_EQ(TextLayout::Layout(*font_, "LEVEL 12\nCOMPLETE", {0, 0, 2000, 500}, style, nullptr).lines, 2);
    // Twelve letters without a space leave no place to wrap, so the word itself has to be split to
    // fit 100 units.
    const TextLayout::Result r = TextLayout::Layout(*font_, "WWWWWWWWWWWW", {0, 0, 100, 500}, style, &quads_);
    EXPECT_GT(r.lines, 2);
    // The right edge is at 0 + 100; one more unit is allowed for ink past the pen.
    EXPECT_LE(Union(quads_).Right(), 101.0f);
}

TEST_F(RenderTextLayout, AlignsTheBlockInsideTheRect) {
    const UiRect rect{50, 80, 900, 600};
    for (TextAlignX ax : {TextAlignX::Left, TextAlignX::Centre, TextAlignX::Right}) {
        for (TextAlignY ay : {TextAlignY::Top, TextAlignY::Middle, TextAlignY::Bottom}) {
            TextStyle style;
            style.size = 60;
            style.alignX = ax;
            style.alignY = ay;
            const UiRect b = TextLayout::Layout(*font_, "Best 42", rect, style, nullptr).bounds;
            ASSERT_GT(b.width, 100.0f);
            EXPECT_NEAR(b.height, 60.0f, 1e-3f);
            // The wanted corner follows from the measured size, so the test does not depend on the
            // font's widths. For a block 200 wide, left, centre and right give x = 50, 500 - 100 =
            // 400 and 950 - 200 = 750; with a height of 60, top, middle and bottom give y = 80,
            // 380 - 30 = 350 and 680 - 60 = 620.
            const float wantX = ax == TextAlignX::Left     ? rect.x
                                : ax == TextAlignX::Centre ? rect.Centre().x - b.width * 0.5f
                                                           : rect.Right() - b.width;
            const float wantY = ay == TextAlignY::Top      ? rect.y
                                : ay == TextAlignY::Middle ? rect.Centre().y - b.height * 0.5f
                                                           : rect.Bottom() - b.height;
            EXPECT_NEAR(b.x, wantX, 0.01f) << static_cast<int>(ax) << "," << static_cast<int>(ay);
            EXPECT_NEAR(b.y, wantY, 0.01f) << static_cast<int>(ax) << "," << static_cast<int>(ay);
        }
    }
}

TEST_F(RenderTextLayout, DrawsTurkishLettersAndShowsUnknownOnesAsQuestionMarks) {
    TextStyle style;
    const UiRect rect{0, 0, 1000, 200};
    // Lays out one character and returns its quad. The blank quad for an empty list keeps a failed
    // case from indexing past the end, so the remaining characters are still tried.
    auto only = [&](const char* s) {
        quads_.clear();
        TextLayout::Layout(*font_, s, rect, style, &quads_);
        EXPECT_EQ(quads_.size(), 1u) << s;
        return quads_.empty() ? TextLayout::Quad{} : quads_[0];
    };
    const TextLayout::Quad question = only("?");
    const TextLayout::Quad s_cedilla = only("\xC5\x9F");    // ş
    const TextLayout::Quad dotless_i = only("\xC4\xB1");    // ı
    const TextLayout::Quad snowman = only("\xE2\x98\x83");  // not in the atlas
    // 0xC5 opens a two-byte UTF-8 sequence, but the string ends there; it must still give one
    // quad.
    const TextLayout::Quad broken = only("\xC5");           // a cut-off sequence
    // The left texture coordinate serves as the glyph's identity: equal to that of '?' means the
    // fallback was drawn.
    EXPECT_NE(s_cedilla.u0, question.u0);
    EXPECT_NE(dotless_i.u0, question.u0);
    EXPECT_EQ(snowman.u0, question.u0);
    EXPECT_EQ(broken.u0, question.u0);
}

// A font baked ahead on another thread is the atlas a plain load bakes; a file that cannot be
// read is still logged, by the load that takes it, on the thread that asked.
TEST_F(RenderTextLayout, FontsBakedAheadMatchAPlainLoad) {
    FontAtlas::LoadAhead(FontAtlas::kRegularPath, 32.0f);
    FontAtlas::LoadAhead("/nonexistent/font.ttf");
    FontAtlas plain, ahead, missing;
    // Both loads ask for the path and size requested above, so whichever of them takes the font
    // baked ahead, the two atlases have to agree.
    ASSERT_TRUE(plain.Load(FontAtlas::kRegularPath, 32.0f));
    ASSERT_TRUE(ahead.Load(FontAtlas::kRegularPath, 32.0f));
    EXPECT_EQ(ahead.AtlasPixels(), plain.AtlasPixels());
    EXPECT_EQ(ahead.AtlasWidth(), plain.AtlasWidth());
    EXPECT_EQ(ahead.Ascent(), plain.Ascent());
    EXPECT_EQ(ahead.Kerning('A', 'V'), plain.Kerning('A', 'V'));
    EXPECT_EQ(ahead.Find(U'\u015F')->u0, plain.Find(U'\u015F')->u0);

    std::vector<std::string> warnings;
    // Installed just before the failing load, so the count below covers what is logged from here
    // until the sink is replaced.
    Log::SetSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Warn) warnings.push_back(line);
    });
    EXPECT_FALSE(missing.Load("/nonexistent/font.ttf"));
    // The sink refers to the local vector, so it must be replaced before that vector goes out of
    // scope.
    Log::SetSink(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace ss
