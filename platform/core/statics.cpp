#include "platform/core/statics.h"

#include <vector>

#include "platform/log/log.h"

namespace ss {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

bool Statics::AddReset(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return true;
}

void Statics::ResetAll() {
    for (auto& r : Resets()) r();
    Log::ForgetSaidOnce();  // a fresh process has said nothing yet
}

}  // namespace ss
