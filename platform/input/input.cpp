/*
 * Collects key and pointer events in queues and turns them into per-frame state when BeginFrame
 * runs. Queries read only that applied state, so an event queued during a frame shows up after the
 * next BeginFrame. Held keys and pressed pointers carry over from frame to frame, while the down
 * and up sets and the pointer list are rebuilt each time. Screen keeps its size in the same State.
 */
#include "platform/input/input.h"

#include <map>

namespace ss {
namespace {
struct QueuedKey {
    std::string name;
    bool down;
};
struct State {
    std::vector<PointerEvent> queuedPointers;
    std::vector<QueuedKey> queuedKeys;
    std::vector<PointerEvent> framePointers;
    std::unordered_set<std::string> held, downThisFrame, upThisFrame;
    // Holds the last applied event of each pressed pointer, the source of press positions and
    // deltas.
    std::map<int, PointerEvent> active;  // pointers currently pressed
    int screenWidth = 1080, screenHeight = 1920;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Input::QueuePointer(PointerPhase phase, Vec2 screenPosition, int pointerId) {
    PointerEvent e;
    e.phase = phase;
    e.pointerId = pointerId;
    e.position = screenPosition;
    S().queuedPointers.push_back(e);
}

void Input::QueueKey(const std::string& name, bool down) { S().queuedKeys.push_back({name, down}); }

bool Input::GetKey(const std::string& name) { return S().held.count(name) > 0; }
bool Input::GetKeyDown(const std::string& name) { return S().downThisFrame.count(name) > 0; }
bool Input::GetKeyUp(const std::string& name) { return S().upThisFrame.count(name) > 0; }

void Input::BeginFrame() {
    State& s = S();
    s.downThisFrame.clear();
    s.upThisFrame.clear();
    for (auto& k : s.queuedKeys) {
        if (k.down) {
            // insert reports true only for a key not yet held, so repeats do not count as new
            // presses. A press and release queued together set both down and up for the frame,
            // with the key no longer held.
            if (s.held.insert(k.name).second) s.downThisFrame.insert(k.name);
        } else if (s.held.erase(k.name)) {
            s.upThisFrame.insert(k.name);
        }
    }
    s.queuedKeys.clear();

    s.framePointers.clear();
    for (PointerEvent e : s.queuedPointers) {
        auto it = s.active.find(e.pointerId);
        if (e.phase == PointerPhase::Down) {
            e.pressPosition = e.position;
            // Stored after pressPosition is set, since later events of this pointer copy it from
            // here.
            s.active[e.pointerId] = e;
        } else {
            if (it == s.active.end()) continue;  // a drag or release without a press: nothing to continue
            e.pressPosition = it->second.pressPosition;
            // Measured from this pointer's previous event, not from the last frame: down at (10,
            // 10), then (15, 12), then (18, 12) gives deltas (5, 2) and (3, 0).
            e.delta = e.position - it->second.position;
            if (e.phase == PointerPhase::Up)
                s.active.erase(it);
            else
                it->second = e;
        }
        s.framePointers.push_back(e);
    }
    s.queuedPointers.clear();
}

const std::vector<PointerEvent>& Input::FramePointerEvents() { return S().framePointers; }

// Keeps the screen size, which belongs to the window rather than to input. Pressed pointers are
// forgotten, so their later drags are ignored until a new press.
void Input::Reset() {
    int w = S().screenWidth, h = S().screenHeight;
    S() = State{};
    S().screenWidth = w;
    S().screenHeight = h;
}

int Screen::Width() { return S().screenWidth; }
int Screen::Height() { return S().screenHeight; }
void Screen::SetSize(int width, int height) {
    S().screenWidth = width;
    S().screenHeight = height;
}

}  // namespace ss
