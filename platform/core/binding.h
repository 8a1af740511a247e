#pragma once
// A call of a named operation on a component of some object, set in scene data: what a button
// click, a toggle change or an input field's end of edit runs.
//   {"target": "GameManager", "component": "GameManager", "operation": "PlayButton", "arg": 3}
// "component" may be left out: the first component of the target that has the operation is used.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/op_arg.h"
#include "platform/core/registry.h"
#include "platform/core/weak_ref.h"

namespace ss {

struct Binding {
    // Weak: a button may outlive the object it calls (a manager that removed itself).
    WeakRef<Object> target;
    std::string component;
    std::string operation;
    OpArg arg;  // used when the binding sets one; otherwise the caller's value (if any) is passed

    static void Reflect(RecordFields<Binding>& r) {
        r.Field("target", &Binding::target)
            .Field("component", &Binding::component)
            .Field("operation", &Binding::operation)
            .Field("arg", &Binding::arg);
    }
    // Runs the operation; a missing target, component or operation is logged, never fatal.
    void Invoke(const OpArg& dynamicArg = {}) const;
};

void InvokeAll(const std::vector<Binding>& bindings, const OpArg& dynamicArg = {});

}  // namespace ss
