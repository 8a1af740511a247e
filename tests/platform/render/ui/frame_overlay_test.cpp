/*
 * Feeds lists of frame times in seconds to the overlay and checks the average and worst it reports
 * in milliseconds, then the text it shows. The parameterized cases look at the numbers. A separate
 * test covers visibility, which starts off and flips with each toggle, and the exact wording.
 */
#include "platform/render/ui/frame_overlay.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ss {
namespace {

struct OverlayCase {
    const char* name;
    std::vector<double> frames;  // seconds
    double average, worst;       // milliseconds
    friend void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }
};

class RenderFrameOverlay : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(RenderFrameOverlay, AveragesTheRecentFramesAndKeepsTheWorst) {
    const OverlayCase& c = GetParam();
    FrameOverlay overlay;
    for (double f : c.frames) overlay.Record(f, 2, 7);
    EXPECT_NEAR(overlay.AverageMilliseconds(), c.average, 1e-9) << c.name;
    EXPECT_NEAR(overlay.WorstMilliseconds(), c.worst, 1e-9) << c.name;
}

std::vector<double> Frames(int n, double seconds) {
    return std::vector<double>(static_cast<size_t>(n), seconds);
}

// The 100 ms frame is followed by exactly kWindow frames of 20 ms, just enough to push it out; a
// window one frame longer would still report 100 as the worst.
std::vector<double> SlowFrameThenSteady() {
    std::vector<double> f{0.1};
    const std::vector<double> steady = Frames(FrameOverlay::kWindow, 0.02);
    f.insert(f.end(), steady.begin(), steady.end());
    return f;
}

// In one_hitch the average is (10 + 10 + 40) / 3 = 20 ms and the worst 40.
INSTANTIATE_TEST_SUITE_P(Render, RenderFrameOverlay,
                         ::testing::Values(OverlayCase{"nothing_yet", {}, 0, 0},
                                           OverlayCase{"steady", Frames(10, 0.016), 16, 16},
                                           OverlayCase{"one_hitch", {0.01, 0.01, 0.04}, 20, 40},
                                           // A hitch older than the window no longer shows.
                                           OverlayCase{"hitch_forgotten", SlowFrameThenSteady(), 20, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderFrameOverlayText, ShowsFrameTimeStepsAndDrawCallsAndToggles) {
    FrameOverlay overlay;
    EXPECT_FALSE(overlay.Visible());
    overlay.Toggle();
    EXPECT_TRUE(overlay.Visible());
    overlay.Record(0.0125, 3, 42);
    // With a single frame recorded, the average and the maximum are both 12.5.
    EXPECT_EQ(overlay.Text(), "12.5 ms (max 12.5)\nphysics steps 3\ndraw calls 42");
    overlay.Toggle();
    EXPECT_FALSE(overlay.Visible());
}

}  // namespace
}  // namespace ss
