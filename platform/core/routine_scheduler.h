#pragma once
// Owns the frames of running routines and resumes them at the frame's fixed points.
#include <memory>
#include <vector>

#include "platform/core/routine.h"

namespace ss {

class Behaviour;
class Object;

struct RoutineState {
    uint64_t id = 0;
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    Wait wait;
    bool running = false;
    bool finished = false;
};

class RoutineScheduler {
 public:
    ~RoutineScheduler();
    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle h);
    void StopOwnedBy(const Behaviour& owner);
    bool IsRunning(RoutineHandle h) const;
    // Resumes the routines whose wait is over. Physics waits resume in ResumePhysics only.
    void ResumeFrameWaits();
    void ResumePhysicsWaits();
    size_t Count() const;
    void Clear();

 private:
    void ResumeMatching(bool physics);
    void Finish(RoutineState& s);
    std::vector<std::unique_ptr<RoutineState>> states_;
    uint64_t nextId_ = 1;
};

}  // namespace ss
