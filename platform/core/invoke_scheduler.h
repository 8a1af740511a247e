#pragma once
// Delayed calls of a behaviour's registered operations by name, in game time. They keep running
// while the object is inactive and end when it is destroyed.
#include <cstdint>
#include <string>
#include <vector>

namespace ss {

class Behaviour;

class InvokeScheduler {
 public:
    // rate <= 0: once.
    void Add(Behaviour& target, const std::string& operation, double due, double rate);
    void Cancel(const Behaviour& target, const std::string* operation);
    bool IsPending(const Behaviour& target, const std::string* operation) const;
    // Runs every call that is due at gameTime, in order of due time then of scheduling.
    void RunDue(double gameTime);
    void Clear() { calls_.clear(); }

 private:
    struct Call {
        Behaviour* target;
        std::string operation;
        double due;
        double rate;
        uint64_t order;
        bool cancelled;
    };
    std::vector<Call> calls_;
    uint64_t nextOrder_ = 0;
};

}  // namespace ss
