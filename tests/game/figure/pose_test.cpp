// The pose button, the developer pose panel and the follower.
#include "game/figure/Pose.h"

#include <gtest/gtest.h>

#include <string>

#include "game/figure/AyakTakip.h"
#include "game/figure/CustomPos.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "support/input_scene.h"

namespace ss::test {
namespace {

const Vec2 kAt{540, 960};

// The members point into the loaded scene, so a test that calls TestWorld::Reset must call
// LoadButton again before it uses pose or rc.
class PoseButton : public FigureTest {
 protected:
    PoseButton() { t.world.GetSystem<EventSystem>(); }
    void LoadButton() {
        Load(std::string(kRosterWithLiveFigure) + "," + TouchSurface(R"({"type": "Pose"})"));
        rc->isPose = true;  // no bounce rule rewrites the status
        pose = t.world.Find("Canvas/Touch")->GetComponent<Pose>();
    }
    Pose* pose = nullptr;
};

// Selections 1 to 4 give status selected + 6 and selections 5 to 7 give selected + 7. Value 11 is
// skipped because it is the held status of selection 4, whose press gives 10.
TEST_F(PoseButton, APressHoldsTheSelectedPoseAndTheSpinMovesItOnByOne) {
    const struct {
        int selected;
        int atPress, held;
    } cases[] = {{1, 7, 8}, {2, 8, 9}, {3, 9, 10}, {4, 10, 11}, {5, 12, 13}, {6, 13, 14}, {7, 14, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        TestWorld::Reset();
        LoadButton();
        Prefs::SetInt("Poseselected", c.selected);  // after the first run seeded it
        EXPECT_EQ(Status::turn, pose->m_tempStatus);
        Press(kAt);
        // The step is kept at 0.005 s so the chosen status itself can be seen. Any frame that
        // outlasts the 0.01 s wait already shows the next one, such as 8 instead of 7 for
        // selection 1.
        t.world.Frame(0.005);  // the press lands; the spin's 0.01 s are not over yet
        EXPECT_EQ(c.selected, pose->value);
        EXPECT_EQ(c.atPress, static_cast<int>(rc->m_Status));
        EXPECT_EQ(c.atPress, static_cast<int>(pose->m_tempStatus));
        EXPECT_TRUE(rc->m_Press);
        EXPECT_TRUE(rc->m_Custom);
        t.world.Frame(0.02);
        EXPECT_EQ(c.held, static_cast<int>(rc->m_Status));

        Release(kAt);
        t.world.Frame(0.02);
        EXPECT_FALSE(rc->m_Press);
        EXPECT_EQ(Status::fall, rc->m_Status);
    }
}

// The status starts as fallup, which neither a press nor a release produces, so a hold or a fall
// started by mistake would show.
TEST_F(PoseButton, NoSelectionDoesNothing) {
    LoadButton();
    Prefs::SetInt("Poseselected", 0);
    rc->m_Status = Status::fallup;
    Press(kAt);
    t.world.Frame(0.02);
    EXPECT_FALSE(rc->m_Press);
    EXPECT_EQ(Status::fallup, rc->m_Status);
    EXPECT_TRUE(rc->onceturn) << "no spin";
}

// The button keeps its own copy of the pose in m_tempStatus. With m_TempCharacter null, that copy
// is all the press changes: selection 2 stores grab_tuck (8), and both press and release must
// leave the controller alone.
TEST_F(PoseButton, WithoutALiveFigureAPressOnlyRemembersThePose) {
    LoadButton();
    Prefs::SetInt("Poseselected", 2);  // after the first run seeded it
    CharacterManager::_instance->m_TempCharacter = nullptr;
    Press(kAt);
    t.world.Frame(0.02);
    Release(kAt);
    t.world.Frame(0.02);
    EXPECT_EQ(Status::grab_tuck, pose->m_tempStatus);
    EXPECT_FALSE(rc->m_Press);
}

// ---------------------------------------------------------------- developer panel

class PosePanel : public FigureTest {
 protected:
    // The panel reaches the figure through the roster object and writes the status name into
    // Label, so the names in this JSON must match the references.
    void LoadPanel() {
        Load(std::string(kRosterWithLiveFigure) + R"(,
            {"name": "Panel", "components": [{"type": "CustomPos", "m_CharacterManager": "Roster",
               "m_currentText": "Label"}]},
            {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]})");
        rc->isPose = true;
        panel = t.world.Find("Panel")->GetComponent<CustomPos>();
    }
    std::string Label() { return t.world.Find("Label")->GetComponent<Text>()->text; }
    CustomPos* panel = nullptr;
};

// The panel adds or subtracts 1 with no clamping. Up is 6, so seven steps down end at -1, and
// sixteen steps up from there end at 15. Neither value has a name, so the label shows the bare
// number.
TEST_F(PosePanel, StepsThroughEveryStatusWithoutBounds) {
    LoadPanel();
    EXPECT_EQ("turn", Label());
    panel->UpButton();
    EXPECT_EQ("up", Label());
    EXPECT_EQ(Status::up, rc->m_Status);
    EXPECT_EQ(Status::up, rc->m_TurnStatus);
    EXPECT_TRUE(rc->m_Custom);
    for (int i = 0; i < 7; ++i) panel->DownButton();
    EXPECT_EQ(-1, static_cast<int>(rc->m_Status));
    EXPECT_EQ("-1", Label());
    for (int i = 0; i < 16; ++i) panel->UpButton();
    EXPECT_EQ(15, static_cast<int>(rc->m_Status));
    EXPECT_EQ("15", Label());
    t.world.Frame(0.02);  // no template for 15: the blend leaves the joints alone, nothing breaks
    EXPECT_EQ(15, static_cast<int>(rc->m_Status));
}

// Each pose button chooses the status and starts a hold in one call. The chosen status is visible
// until the next frame, when the spin moves it on by one: grab_tuck (8) becomes 9.
TEST_F(PosePanel, ItsTwoPosesAreGrabTuckAndAirWalkHeld) {
    for (auto [which, status] : {std::pair{1, Status::grab_tuck}, {2, Status::airwalk}}) {
        SCOPED_TRACE(which);
        TestWorld::Reset();
        LoadPanel();
        which == 1 ? panel->Pose1() : panel->Pose2();
        EXPECT_EQ(status, rc->m_Status);
        EXPECT_EQ(StatusName(status), Label());
        EXPECT_TRUE(rc->m_Press);
        EXPECT_FALSE(rc->onceturn) << "the roster's Turn started the spin";
        t.world.Frame(0.02);
        EXPECT_EQ(static_cast<int>(status) + 1, static_cast<int>(rc->m_Status));
    }
}

// ---------------------------------------------------------------- follower

TEST(Follower, MovesAgainstTheFollowedHeightAndDepthAndCopiesItsPitch) {
    TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [
        {"name": "Followed", "position": [1, 2, 3], "rotation": [10, 0, 0]},
        {"name": "Follower", "position": [5, 5, 5], "components": [{"type": "AyakTakip", "takipEdilecek": "Followed"}]}]})");
    t.RunFrames(1);
    Transform& followed = t.world.Find("Followed")->GetTransform();
    Transform& follower = t.world.Find("Follower")->GetTransform();
    EXPECT_EQ((Vec3{5, 5, 5}), follower.Position()) << "nothing moved yet";

    followed.SetPosition({4, 2.5f, 2});  // x +3, y +0.5, z -1
    followed.SetEulerAngles({25, 0, 0});
    t.RunFrames(1);
    EXPECT_NEAR(5, follower.Position().x, 1e-5f) << "its x stays";
    EXPECT_NEAR(4.5f, follower.Position().y, 1e-5f);
    EXPECT_NEAR(6, follower.Position().z, 1e-5f);
    EXPECT_NEAR(15, follower.EulerAngles().x, 1e-3f);

    // A frame without movement must add nothing. If the last change were applied again, the height
    // would slip to 4 and the pitch to 30.
    t.RunFrames(1);  // nothing moved this frame
    EXPECT_NEAR(4.5f, follower.Position().y, 1e-5f);
    EXPECT_NEAR(15, follower.EulerAngles().x, 1e-3f);
}

}  // namespace
}  // namespace ss::test
