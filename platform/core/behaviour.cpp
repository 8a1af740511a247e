/*
 * Connects a behaviour to the world's routines and delayed calls and to its registered operations.
 * The world keeps the routines and pending calls; the invoke methods pass the behaviour along, so
 * calls are added, cancelled and queried per behaviour. CallOperation looks a name up in the class
 * info that Component::Class caches.
 */
#include "platform/core/behaviour.h"

#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace ss {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!GetObject().ActiveInHierarchy()) {
        Log::Warn("routine not started: ", GetObject().Path(), " is inactive");
        return {};
    }
    return GetWorld().Routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { GetWorld().Routines().Stop(handle); }
bool Behaviour::IsRoutineRunning(RoutineHandle handle) const {
    return GetWorld().Routines().IsRunning(handle);
}

void Behaviour::Invoke(const std::string& operation, float delaySeconds) {
    // Invokes takes an absolute game time, so a delay of 2 asked for at 10 is due at 12. The last
    // argument is the repeat rate, 0 for a single call.
    GetWorld().Invokes().Add(*this, operation, Time::GameTime() + delaySeconds, 0);
}
void Behaviour::InvokeRepeating(const std::string& operation, float delaySeconds, float rateSeconds) {
    GetWorld().Invokes().Add(*this, operation, Time::GameTime() + delaySeconds, rateSeconds);
}
void Behaviour::CancelInvoke(const std::string& operation) { GetWorld().Invokes().Cancel(*this, &operation); }
// A null name asks about any pending operation; the overload below passes the address of one name.
bool Behaviour::IsInvoking() const { return GetWorld().Invokes().IsPending(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& operation) const {
    return GetWorld().Invokes().IsPending(*this, &operation);
}

bool Behaviour::CallOperation(const std::string& operation) { return CallOperation(operation, OpArg{}); }

bool Behaviour::CallOperation(const std::string& operation, const OpArg& arg) {
    const ClassInfo* info = Class();
    // info is null for an unregistered class, so both the lookup and the log line test it first.
    const OperationInfo* op = info ? info->FindOperation(operation) : nullptr;
    if (!op) {
        Log::Warn("no operation '", operation, "' on ", info ? info->name : "an unregistered class", " at ",
                  GetObject().Path());
        return false;
    }
    op->call(*this, arg);
    return true;
}

const ClassInfo* Component::Class() const {
    if (!class_) class_ = Registry::Of(*this);  // null stays uncached: a class may register later
    return class_;
}

}  // namespace ss
