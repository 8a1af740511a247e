#pragma once
// The small game scene of tests/fixtures/spine (menu, two levels, two trampolines, two figures,
// the screens) loaded as scene 0, with clicks through the event system.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace ss::test {

class SpineScene : public ::testing::Test {
 protected:
    SpineScene() {
        Screen::SetSize(1080, 1920);
        t.world.GetSystem<EventSystem>();
        t.world.SetContentRoot(SS_SOURCE_DIR "/tests/fixtures/spine");
    }

    // Loads scene 0 and runs its first frame.
    void Load() {
        t.world.LoadScene(0);
        Frame();
    }
    void Frame() { t.RunFrames(1); }

    bool Showing(const std::string& path) {
        Object* o = t.world.Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        Object* o = t.world.Find(path);
        Text* text = o ? o->GetComponent<Text>() : nullptr;
        return text ? text->text : "<no text at " + path + ">";
    }
    // A press and a release on a UI object, one frame each, as a player's tap.
    void Click(const std::string& path) {
        Object* o = t.world.Find(path);
        ASSERT_NE(nullptr, o) << path;
        ASSERT_TRUE(o->ActiveInHierarchy()) << path << " is hidden";
        const Vec2 at = EventSystem::ScreenPointOf(*o);
        Object* hit = t.world.GetSystem<EventSystem>().Raycast(at);
        ASSERT_NE(nullptr, hit) << path << " is not a target";
        ASSERT_EQ(o, EventSystem::ReceiverFor(*hit)) << path << " is covered";
        Input::QueuePointer(PointerPhase::Down, at);
        Frame();
        Input::QueuePointer(PointerPhase::Up, at);
        Frame();
    }

    TestWorld t;
};

}  // namespace ss::test
