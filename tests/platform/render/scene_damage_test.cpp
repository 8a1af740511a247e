// A still camera keeps the picture and redraws only where something changed, in the 3D scene or
// the UI over it. Whatever changed, the frame must be the very picture a whole redraw gives,
// pixel for pixel, and the change must show in that same frame.
#include "platform/render/scene_damage.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/render/scene/light_component.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/render/scene/render_settings_component.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/scene_screenshot.h"

namespace ss {
namespace {

using Kind = SceneDamage::Kind;
using test::SceneScreenshot;

// Counts the pixels whose red, green or blue differ at all; alpha is left out. Pictures of
// different sizes give -1, which fails both the checks for 0 and the checks for more than 0, so a
// size mismatch cannot pass as either result.
int PixelsApart(const Screenshot& a, const Screenshot& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
    int n = 0;
    for (size_t i = 0; i + 3 < a.Rgba().size(); i += 4)
        n += a.Rgba()[i] != b.Rgba()[i] || a.Rgba()[i + 1] != b.Rgba()[i + 1] ||
             a.Rgba()[i + 2] != b.Rgba()[i + 2];
    return n;
}

struct ChangeCase {
    const char* name;
    // Applied twice in a row by the test, so it must alter the picture the second time as well.
    std::function<void(World&)> change;
    Kind expected;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class KeptPicture : public SceneScreenshot {
 protected:
    // The frame as a whole redraw shows it, which the next frame may keep.
    Screenshot Whole() {
        // The request comes before the draw it is meant for, and the check on Full proves it was
        // honoured. Without that, a kept picture could end up being compared with another kept
        // picture.
        render().RedrawWhole();
        render().Draw(1.0f);
        EXPECT_EQ(render().LastSceneDamage(), Kind::Full);
        return Screenshot::Capture(kWidth, kHeight);
    }
};

class StillScene : public KeptPicture, public ::testing::WithParamInterface<ChangeCase> {};

// Each step applies the change, takes the frame as the renderer chose to draw it, then redraws the
// same state whole and compares the two. The reported kind shows that the renderer saved work
// where it could; the pixels show that saving it cost nothing.
TEST_P(StillScene, RedrawsOnlyWhatChangedAndShowsTheWholeRedrawsPicture) {
    const ChangeCase& c = GetParam();
    Load("still");
    Run();
    // Gives the first step a complete picture to keep and to be compared with.
    Screenshot before = Whole();
    // Twice: the second frame is drawn over a picture kept from a partly redrawn one.
    for (int step = 0; step < 2; ++step) {
        c.change(world());
        // Captured before Whole runs, since the whole redraw replaces the picture on screen.
        const Screenshot kept = Run();
        EXPECT_EQ(render().LastSceneDamage(), c.expected) << step;
        Screenshot whole = Whole();
        // A frame drawn whole anyway goes straight to the screen; nothing of it is kept to check.
        if (c.expected != Kind::Full) {
            EXPECT_EQ(PixelsApart(kept, whole), 0) << step;
        }
        // Matching the whole redraw is not enough on its own: the frame must also differ from the
        // one before the change.
        if (c.expected != Kind::Same) {
            EXPECT_GT(PixelsApart(kept, before), 0) << "the change does not show";
        }
        // Each step is compared with the picture just before it. A change that undoes itself, such
        // as the crate going and coming back, would otherwise match the first picture at the
        // second step and seem not to show.
        before = std::move(whole);
    }
}

// Dereferences the result of Find directly, so the name must exist in the loaded scene.
Object& Named(World& w, const char* name) { return *w.Find(name); }
// Moves by an offset from the current local position, so calling it again moves the object
// further.
void Nudge(World& w, const char* name, Vec3 by) {
    Transform& t = Named(w, name).GetTransform();
    t.SetLocalPosition(t.LocalPosition() + by);
}

// Moving, turning, scaling or recolouring a single object, or editing the banner, is expected to
// redraw only a part. A lamp, the camera and the fog bear on the whole view and call for a full
// redraw. The two score cases mark the border for text: swapping a digit stays partial, adding one
// does not.
INSTANTIATE_TEST_SUITE_P(
    Render, StillScene,
    ::testing::Values(
        ChangeCase{"nothing", [](World&) {}, Kind::Same},
        ChangeCase{"crate_moves",
                   [](World& w) {
                       Nudge(w, "Crate", {0.7f, 0.2f, 0});
                   },
                   Kind::Partial},
        ChangeCase{"pole_turns",
                   [](World& w) {
                       Transform& t = Named(w, "Pole").GetTransform();
                       // The new turn is multiplied on the left, so it is about the parent's z
                       // axis, whatever way the pole already leans.
                       t.SetLocalRotation(Quat::Euler({0, 0, 35}) * t.LocalRotation());
                   },
                   Kind::Partial},
        ChangeCase{"ball_grows",
                   [](World& w) {
                       Transform& t = Named(w, "Ball").GetTransform();
                       t.SetLocalScale(t.LocalScale() * 1.3f);
                   },
                   Kind::Partial},
        ChangeCase{"ball_recoloured",
                   [](World& w) {
                       auto* mr = Named(w, "Ball").GetComponent<MeshRenderer>();
                       // Passes the channels round, so green becomes red, blue becomes green and
                       // red becomes blue. Two rounds do not lead back to the start, so both steps
                       // show for a colour that is not grey.
                       mr->color = Color{mr->color.g, mr->color.b, mr->color.r, 1};
                   },
                   Kind::Partial},
        ChangeCase{"glass_moves_over_the_ball",
                   [](World& w) {
                       Nudge(w, "Pane", {0.6f, 0, 0});
                   },
                   Kind::Partial},
        ChangeCase{"crate_comes_and_goes",
                   [](World& w) { Named(w, "Crate").SetActive(!Named(w, "Crate").ActiveSelf()); },
                   Kind::Partial},
        ChangeCase{"a_box_is_added",
                   [](World& w) {
                       // The first step finds no such object and puts the box at 1; the second
                       // finds it and puts another at 2.5. At the same spot the second box would
                       // hide in the first and the change would not show.
                       const float x = w.Find("Added") ? 2.5f : 1.0f;
                       Object& o = w.CreateObject("Added");
                       o.GetTransform().SetLocalPosition({x, 2.5f, 3});
                       o.AddComponent<MeshRenderer>()->color = Color{1, 0, 1, 1};
                   },
                   Kind::Partial},
        ChangeCase{"banner_darkens",
                   [](World& w) { Named(w, "Canvas/Banner").GetComponent<Image>()->color.a += 0.1f; },
                   Kind::Partial},
        ChangeCase{"score_changes_a_digit",
                   [](World& w) {
                       Text& t = *Named(w, "Canvas/Banner/Score").GetComponent<Text>();
                       // Swaps between two texts of four characters, so that each step changes a
                       // digit while the length stays the same.
                       t.text = t.text == "1200" ? "1300" : "1200";
                   },
                   Kind::Partial},
        ChangeCase{"score_gets_longer",
                   [](World& w) { Named(w, "Canvas/Banner/Score").GetComponent<Text>()->text += "0"; },
                   Kind::Full},
        ChangeCase{"lamp_moves",
                   [](World& w) {
                       Nudge(w, "Lamp", {1, 0, 0});
                   },
                   Kind::Full},
        ChangeCase{"camera_moves",
                   [](World& w) {
                       Nudge(w, "Camera", {0, 0.3f, 0});
                   },
                   Kind::Full},
        ChangeCase{"fog_thickens", [](World&) { RenderSettingsComponent::Current()->fogEnd -= 10; },
                   Kind::Full}),
    [](const auto& info) { return std::string(info.param.name); });

// The same under FXAA and a reduced scale: the kept picture is the offscreen one the last pass
// smooths or stretches.
struct ModeCase {
    const char* name;
    Antialiasing mode;
    float scale;
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class StillSceneModes : public KeptPicture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StillSceneModes, AMovedCrateShowsAsAWholeRedrawShowsIt) {
    const ModeCase& m = GetParam();
    Load("still");
    // Both settings are made before the first frame, so the kept picture and the whole one are
    // drawn in the same mode.
    render().SetAntialiasing(m.mode);
    render().SetRenderScale(m.scale);
    Run();
    const Screenshot before = Whole();
    Nudge(world(), "Crate", {0.7f, 0.2f, 0});
    const Screenshot kept = Run();
    EXPECT_EQ(render().LastSceneDamage(), Kind::Partial);
    // The whole redraw happens inside this comparison, after kept was captured, and shows the
    // crate where it now stands.
    EXPECT_EQ(PixelsApart(kept, Whole()), 0);
    EXPECT_GT(PixelsApart(kept, before), 0);
}

// Each case varies one setting and leaves the other plain, so a failure points to either the
// smoothing or the stretching.
INSTANTIATE_TEST_SUITE_P(Render, StillSceneModes,
                         ::testing::Values(ModeCase{"fxaa", Antialiasing::Fxaa, 1.0f},
                                           ModeCase{"half_scale", Antialiasing::None, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ss
