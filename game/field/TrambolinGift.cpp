/*
 * Keeps the visible trampoline models in step with the stored grade. CheckTrambolin runs at
 * creation and can run again, as a registered operation or through the static instance, once the
 * grade has changed. It hides first and shows afterwards, so an earlier grade's preview does not
 * linger.
 */
#include "game/field/TrambolinGift.h"

#include <algorithm>

#include "game/flow/PrefManager.h"
#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/show.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"

namespace ss {

TrambolinGift* TrambolinGift::_instance = nullptr;

namespace {
constexpr int kGrades = 3;  // grades 0 to 2
}  // namespace

SS_REGISTER(TrambolinGift, Behaviour) {
    c.Field("trambolins", &TrambolinGift::trambolins);
    c.Field("trambolinsReal", &TrambolinGift::trambolinsReal);
    c.Operation("CheckTrambolin", &TrambolinGift::CheckTrambolin);
}

SS_STATIC_RESET(TrambolinGift) { TrambolinGift::_instance = nullptr; }

void TrambolinGift::CheckData(DataCheck& check) const {
    if (trambolins.size() < kGrades)
        check.Fail("trambolins", "needs a preview for each of the grades 0 to 2");
    // CheckTrambolin indexes both lists with one counter, so trambolinsReal must not be the
    // shorter.
    if (trambolinsReal.size() < trambolins.size())
        check.Fail("trambolinsReal", "needs at least as many models as trambolins");
}

void TrambolinGift::OnCreate() {
    _instance = this;
    CheckTrambolin();
}

void TrambolinGift::OnDestroy() {
    // If a later instance has already taken the pointer, it must survive this one's destruction.
    if (_instance == this) _instance = nullptr;
}

void TrambolinGift::CheckTrambolin() {
    for (size_t i = 0; i < trambolins.size(); ++i) {
        Show(trambolins[i], false);
        Show(trambolinsReal[i], false);
    }
    Log::Info("Okey");
    const int stored = PrefManager::GetTrambolin();
    // A grade outside 0..2 can only come from a damaged store; show the nearest real one.
    const int top = static_cast<int>(trambolinsReal.size()) - 1;
    // The inner max keeps the upper bound from falling to -1 for an empty list. With three models,
    // a stored 5 becomes 2 and a stored -1 becomes 0.
    const int g = std::clamp(stored, 0, std::max(top, 0));
    if (g != stored) {
        Log::Warn("giftTrambolin ", stored, " is outside the trampoline grades; now ", g);
        PrefManager::SetTrambolin(g);  // so a reward adds to the grade that shows
    }
    // Grade 0 shows preview 1 beside model 0; grade 2 shows model 2 alone, because 3 is not below
    // kGrades.
    if (g + 1 < kGrades && g + 1 < static_cast<int>(trambolins.size())) Show(trambolins[g + 1], true);
    if (g <= top) Show(trambolinsReal[g], true);
}

}  // namespace ss
