// The widgets as a scene file sets them up: field names, enum names and bindings.
#include <gtest/gtest.h>

#include "platform/core/scene_data_error.h"
#include "platform/ui/animation_player.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_fixture.h"

namespace ss::test {
namespace {

using UiSceneData = UiFixture;

// Loads a small scene from JSON, checks that enum names, colour and numbers reached the fields,
// then clicks the button to follow its binding through to the receiver's recorded call.
TEST_F(UiSceneData, WidgetsLoadFromSceneDataAndTheirBindingsRun) {
    world().LoadSceneJson(R"({"objects": [
        {"name": "Receiver", "components": [{"type": "UiBindingTarget"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
            {"name": "Play", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [100, 100], "sizeDelta": [300, 120]},
                {"type": "Image", "color": "#ff000080", "fillMethod": "Radial360", "fillAmount": 0.25},
                {"type": "Button", "onClick": [
                    {"target": "Receiver", "component": "UiBindingTarget", "operation": "TakeInt", "arg": 3}]},
                {"type": "Tween", "kind": "Move", "ease": "OutBack", "loopType": "Yoyo", "loops": -1,
                 "id": "cxz", "to": [10, 20, 0]}
            ], "children": [
                {"name": "Label", "components": [
                    {"type": "Text", "text": "PLAY", "alignment": "UpperLeft", "raycastTarget": false}]}
            ]}
        ]}
    ]})");
    // Objects are looked up by path, with the names from the root down joined by slashes.
    Object* play = world().Find("Canvas/Play");
    ASSERT_NE(nullptr, play);
    const Image* image = play->GetComponent<Image>();
    EXPECT_EQ(Image::FillMethod::Radial360, image->fillMethod);
    EXPECT_NEAR(0.25f, image->FillAmount(), 1e-6f);
    // The last two digits of the eight-digit colour are alpha: hex 80 is 128 out of 255, about
    // 0.502.
    EXPECT_NEAR(128.0f / 255.0f, image->color.a, 1e-3f);
    const Tween* tween = play->GetComponent<Tween>();
    EXPECT_EQ(TweenKind::Move, tween->kind);
    EXPECT_EQ(Ease::OutBack, tween->ease);
    EXPECT_EQ(LoopType::Yoyo, tween->loopType);
    EXPECT_EQ(TextAlignment::UpperLeft, world().Find("Canvas/Play/Label")->GetComponent<Text>()->alignment);

    // Bottom-left anchored 100 up from the bottom: canvas y runs from 1700 to 1820.
    const Rect r = RectTransform::CanvasRectOf(*play);
    // The bottom edge is at 1920 - 100 = 1820, and the height of 120 puts the top at 1700.
    EXPECT_NEAR(1700, r.y, 1e-3f);
    // Presses and releases at the middle of the button. The label there has raycastTarget off, so
    // the hit is the button's own image.
    Click(*play);
    // Comparing the whole list also shows that one click runs the operation once, with the
    // argument passed as an integer.
    EXPECT_EQ((std::vector<std::string>{"int 3"}),
              world().Find("Receiver")->GetComponent<UiBindingTarget>()->calls);
}

// Each row places one broken component in an otherwise plain scene. The load has to throw a
// SceneDataError whose message holds both the field and the source name given to the loader.
TEST_F(UiSceneData, BadWidgetDataStopsTheLoadNamingTheField) {
    // Fields inside lists are named by their path with indexes from zero. Loops of -1 means
    // forever, so -2 is the first value refused. Key times must not run backwards, as 1 then 0.5
    // does. Of two clips with the same name, the second is the one reported.
    const struct {
        const char* component;
        const char* field;
    } cases[] = {
        {R"({"type": "Tween", "duration": -1})", "duration"},
        {R"({"type": "Tween", "loops": -2})", "loops"},
        {R"({"type": "AnimationPlayer", "clips": [{"name": "A", "tracks": [
              {"alpha": [{"time": 1, "value": 0}, {"time": 0.5, "value": 1}]}]}]})",
         "clips[0].tracks[0].alpha"},
        {R"({"type": "AnimationPlayer", "clips": [{"name": "A"}, {"name": "A"}]})", "clips[1].name"},
        {R"({"type": "AnimationPlayer", "playOnEnable": "Missing", "clips": [{"name": "A"}]})",
         "playOnEnable"},
        {R"({"type": "Image", "fillMethod": "Diagonal"})", "fillMethod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string scene =
            std::string(R"({"objects": [{"name": "Widget", "components": [)") + c.component + "]}]}";
        try {
            world().LoadSceneJson(scene, "widgets.json");
            // Reached only when the load did not throw. It records a failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            // A substring search, so the rest of the wording can change freely; the full message
            // is printed when the check fails.
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.field)) << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find("widgets.json")) << e.what();
        }
    }
}

}  // namespace
}  // namespace ss::test
