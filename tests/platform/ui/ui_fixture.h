#pragma once
// A world with an event system on a 1080 x 1920 screen, and small builders for UI trees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect.h"
#include "platform/ui/rect_transform.h"

namespace ss::test {

// Records the pointer callbacks it gets as "<name>:down", "<name>:drag", "<name>:up".
class PointerProbe : public Behaviour {
 public:
    std::string name;
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(const PointerEvent&) override { log->push_back(name + ":down"); }
    void OnPointerDrag(const PointerEvent&) override { log->push_back(name + ":drag"); }
    void OnPointerUp(const PointerEvent&) override { log->push_back(name + ":up"); }
};

// A registered class whose operations record their calls, for bindings to reach.
class UiBindingTarget : public Behaviour {
 public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void TakeInt(int v) { calls.push_back("int " + std::to_string(v)); }
    void TakeBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
    void TakeText(std::string v) { calls.push_back("text " + v); }
};

class UiFixture : public ::testing::Test {
 protected:
    UiFixture() {
        Screen::SetSize(1080, 1920);
        world_ = std::make_unique<World>();
        events_ = &world_->GetSystem<EventSystem>();
    }
    ~UiFixture() override {
        world_.reset();
        Screen::SetSize(1080, 1920);
    }

    World& world() { return *world_; }
    EventSystem& events() { return *events_; }

    Object& MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        Object& o = world().CreateObject(name);
        o.AddComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }

    // An object with a RectTransform placed at `r` in the parent's rect, measured from the
    // parent's top-left corner (canvas orientation, y down).
    Object& Placed(Object& parent, const std::string& name, Rect r) {
        Object& o = world().CreateObject(name, &parent);
        auto* rt = o.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->anchoredPosition = {r.x, -r.y};
        rt->sizeDelta = {r.width, r.height};
        return o;
    }
    // The same with an Image, so it is a raycast target.
    Object& Box(Object& parent, const std::string& name, Rect r) {
        Object& o = Placed(parent, name, r);
        o.AddComponent<Image>();
        return o;
    }

    PointerProbe& Probe(Object& o, std::vector<std::string>& log, const std::string& name) {
        auto* p = o.AddComponent<PointerProbe>();
        p->name = name;
        p->log = &log;
        return *p;
    }

    void Frame(double seconds = 1.0 / 60) { world().Frame(seconds); }
    void Pointer(PointerPhase phase, Vec2 screen) {
        Input::QueuePointer(phase, screen);
        Frame();
    }
    void Press(Vec2 p) { Pointer(PointerPhase::Down, p); }
    void Drag(Vec2 p) { Pointer(PointerPhase::Drag, p); }
    void Release(Vec2 p) { Pointer(PointerPhase::Up, p); }
    void Click(Vec2 p) {
        Press(p);
        Release(p);
    }
    void Click(const Object& o) { Click(EventSystem::ScreenPointOf(o)); }

 private:
    std::unique_ptr<World> world_;
    EventSystem* events_ = nullptr;
};

}  // namespace ss::test
