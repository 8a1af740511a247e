/*
 * Queues begin, enter, stay and exit events and turns them into calls on behaviours. DeliverStep
 * fills the queue from the tracker's lists, ColliderLeft appends exits between steps or from
 * within a callback, and Drain hands each event to both sides through Deliver. The begin, enter
 * and stay events are checked against the tracker's current sets just before their calls, so the
 * tracker must be up to date first.
 */
#include "platform/physics/bullet/contact_events.h"

#include <utility>

#include "platform/core/behaviour.h"
#include "platform/core/component_cast.h"
#include "platform/core/object.h"
#include "platform/physics/bullet/state_of.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace ss::bullet {

void ContactEvents::DeliverStep() {
    if (stepped_) {  // each step's events are delivered once
        stepped_ = false;
        for (const auto& p : contacts_.Began()) events_.push_back({Kind::ContactBegin, p});
        for (const auto& p : contacts_.Entered()) events_.push_back({Kind::TriggerEnter, p});
        // Overlapping() already includes the pairs that entered in this step, so a new overlap
        // gets an enter and then a stay.
        for (const auto& p : contacts_.Overlapping()) events_.push_back({Kind::TriggerStay, p});
        for (const auto& p : contacts_.Exited()) events_.push_back({Kind::TriggerExit, p});
    }
    Drain();
}

void ContactEvents::ColliderLeft(const std::vector<ContactTracker::Pair>& endedOverlaps) {
    for (const auto& pair : endedOverlaps) events_.push_back({Kind::TriggerExit, pair});
    // Clearing also ends a Drain that is under way, because its loop reads the size again on each
    // pass.
    if (unloading_)
        events_.clear();
    else if (!delivering_)
        Drain();
}

void ContactEvents::Drain() {
    delivering_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];  // the list may grow while callbacks run
        Deliver(e, *e.pair.a, *e.pair.b);
        // The pair is checked again for this side, so a begin, enter or stay is dropped here if
        // the first side's callbacks ended it.
        Deliver(e, *e.pair.b, *e.pair.a);
    }
    events_.clear();
    delivering_ = false;
}

bool ContactEvents::StillCurrent(const Event& e) const {
    switch (e.kind) {
        case Kind::ContactBegin:
            return contacts_.IsTouching(e.pair.key);
        case Kind::TriggerEnter:
        case Kind::TriggerStay:
            return contacts_.IsOverlapping(e.pair.key);
        case Kind::TriggerExit:
            return true;
    }
    return false;
}

void ContactEvents::Deliver(const Event& e, Collider& self, Collider& other) {
    if (!StillCurrent(e)) return;
    std::vector<Behaviour*> targets = std::move(spareTargets_);
    // The buffer still holds the previous delivery's targets, which would otherwise be called
    // again.
    targets.clear();
    auto collect = [&targets](const Object& o) {
        for (const auto& comp : o.Components())
            if (auto* b = ComponentCast::To<Behaviour>(comp.get())) targets.push_back(b);
    };
    collect(self.GetObject());
    RigidBody* body = self.AttachedRigidBody();
    // With collider and body on one object, a second collect would call each behaviour twice.
    if (body && &body->GetObject() != &self.GetObject()) collect(body->GetObject());

    Contact contact;
    if (e.kind == Kind::ContactBegin) {
        contact.other = &other;
        contact.otherObject = &other.GetObject();
        contact.otherBody = other.AttachedRigidBody();
        contact.otherLayer = other.GetObject().Layer();
        contact.point = e.pair.point;
        // The sign depends on the side: with self at 2 and other at -1 along an axis, self gets -3
        // and other gets 3.
        contact.relativeVelocity = StateOf::StepVelocityOf(other) - StateOf::StepVelocityOf(self);
    }
    for (Behaviour* b : targets) {
        // Asked right before each call, since an earlier callback may have disabled this one.
        if (!b->IsActiveAndEnabled()) continue;
        switch (e.kind) {
            case Kind::ContactBegin:
                b->OnContactBegin(contact);
                break;
            case Kind::TriggerEnter:
                b->OnTriggerEnter(other);
                break;
            case Kind::TriggerStay:
                b->OnTriggerStay(other);
                break;
            case Kind::TriggerExit:
                b->OnTriggerExit(other);
                break;
        }
    }
    spareTargets_ = std::move(targets);
}

}  // namespace ss::bullet
