/*
 * Looks up the binding's target, component class and operation by name at the moment of the call
 * and runs the first match, so a lookup that fails costs a log line and nothing else.
 */
#include "platform/core/binding.h"

#include "platform/core/object.h"
#include "platform/log/log.h"

namespace ss {

void Binding::Invoke(const OpArg& dynamicArg) const {
    Object* target = this->target.Get();
    if (!target || target->IsDestroyed()) {
        Log::Warn("binding '", operation, "' has no live target");
        return;
    }
    const ClassInfo* wanted = component.empty() ? nullptr : Registry::Find(component);
    if (!component.empty() && !wanted) {
        Log::Warn("binding '", operation, "': unknown class ", component);
        return;
    }
    for (auto& c : target->Components()) {
        const ClassInfo* info = c->Class();
        if (!info || c->IsDestroyed() || (wanted && !info->IsA(*wanted))) continue;
        const OperationInfo* op = info->FindOperation(operation);
        if (!op) continue;
        // A value stored in the binding wins over the caller's dynamicArg. Returning at once keeps
        // the operation from running on a second component, and from stepping on through a list
        // the call itself may have changed.
        op->call(*c, arg.Empty() ? dynamicArg : arg);
        return;
    }
    Log::Warn("binding: no operation '", operation, "' on ", target->Path(),
              component.empty() ? "" : " (" + component + ")");
}

void InvokeAll(const std::vector<Binding>& bindings, const OpArg& dynamicArg) {
    // A call may change the list's owner (a panel switch): work on a copy.
    std::vector<Binding> copy = bindings;
    for (const Binding& b : copy) b.Invoke(dynamicArg);
}

}  // namespace ss
