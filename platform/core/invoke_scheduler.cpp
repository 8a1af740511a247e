/*
 * Pending calls sit in one flat list, and Cancel only marks entries, so it never shifts the list
 * under a running loop. RunDue picks the due entries by order number, calls them and sweeps the
 * marked ones out at the end.
 */
#include "platform/core/invoke_scheduler.h"

#include <algorithm>

#include "platform/core/behaviour.h"

namespace ss {

void InvokeScheduler::Add(Behaviour& target, const std::string& operation, double due, double rate) {
    calls_.push_back(Call{&target, operation, due, rate, nextOrder_++, false});
}

void InvokeScheduler::Cancel(const Behaviour& target, const std::string* operation) {
    for (auto& c : calls_)
        if (c.target == &target && (!operation || c.operation == *operation)) c.cancelled = true;
}

bool InvokeScheduler::IsPending(const Behaviour& target, const std::string* operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return !c.cancelled && c.target == &target && (!operation || c.operation == *operation);
    });
}

void InvokeScheduler::RunDue(double gameTime) {
    // Only calls that are due now and were scheduled before this run; each runs at most once.
    std::vector<uint64_t> due;
    // Order numbers are collected, not pointers, because an operation that adds a call can move
    // the whole list.
    for (auto& c : calls_)
        if (!c.cancelled && c.due <= gameTime) due.push_back(c.order);
    std::sort(due.begin(), due.end(), [&](uint64_t a, uint64_t b) {
        auto& ca = *std::find_if(calls_.begin(), calls_.end(), [a](const Call& c) { return c.order == a; });
        auto& cb = *std::find_if(calls_.begin(), calls_.end(), [b](const Call& c) { return c.order == b; });
        return ca.due != cb.due ? ca.due < cb.due : a < b;
    });
    for (uint64_t order : due) {
        auto it =
            std::find_if(calls_.begin(), calls_.end(), [order](const Call& c) { return c.order == order; });
        // An earlier operation in this run may have cancelled this call or cleared the list.
        if (it == calls_.end() || it->cancelled) continue;
        Behaviour* target = it->target;
        std::string op = it->operation;
        // Counted from the old due time, not gameTime: due 2, rate 1, run at 5 gives 3, so the
        // next run calls it again. A one-shot call stops being pending before its operation
        // starts.
        if (it->rate > 0)
            it->due += it->rate;
        else
            it->cancelled = true;
        target->CallOperation(op);  // may add or cancel calls: 'it' is not used after this
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace ss
