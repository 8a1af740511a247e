#pragma once
// Contact and trigger callbacks: what the contact tracker found in a step becomes a queue of
// events, delivered after the step to the live behaviours on each collider's object and on its
// body's object, in the tracker's pair order. An event whose pair has ended by the time it is
// delivered (a callback destroyed one side, say) is dropped. Private to platform/physics.
#include <vector>

#include "platform/physics/bullet/contact_tracker.h"

namespace ss {
class Behaviour;
class Collider;
}  // namespace ss

namespace ss::bullet {

class ContactEvents {
 public:
    explicit ContactEvents(const ContactTracker& contacts) : contacts_(contacts) {}

    // A step ran: its events are to be queued once.
    void StepTaken() { stepped_ = true; }
    // Queues the events of the last step, if not yet done, and delivers the queue.
    void DeliverStep();
    // A collider left the simulation: its trigger overlaps end at once with exit callbacks
    // (none while a scene is being unloaded; delivered later when a delivery is under way).
    void ColliderLeft(const std::vector<ContactTracker::Pair>& endedOverlaps);

    void SetUnloading(bool unloading) { unloading_ = unloading; }
    // Nothing queued and no step pending.
    void Clear() {
        events_.clear();
        stepped_ = false;
    }

 private:
    enum class Kind { ContactBegin, TriggerEnter, TriggerStay, TriggerExit };
    struct Event {
        Kind kind;
        ContactTracker::Pair pair;
    };

    void Drain();
    bool StillCurrent(const Event& e) const;
    void Deliver(const Event& e, Collider& self, Collider& other);

    const ContactTracker& contacts_;
    std::vector<Event> events_;
    std::vector<Behaviour*> spareTargets_;  // kept between deliveries, so none allocates
    bool delivering_ = false;
    bool unloading_ = false;
    bool stepped_ = false;  // a step ran whose events are not delivered yet
};

}  // namespace ss::bullet
