#include "game/screens/TutorialHide.h"

#include "game/flow/PrefManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(TutorialHide, Behaviour) {
    c.Field("time", &TutorialHide::time);
    c.Field("timeShow", &TutorialHide::timeShow);
    c.Field("openedObject", &TutorialHide::openedObject);
    c.Operation("Hide", &TutorialHide::Hide);
    c.Operation("Show", &TutorialHide::Show);
}

// Delayed calls keep running on an inactive object, so "Show" still comes after "Hide".
void TutorialHide::OnEnable() {
    Invoke("Hide", time);
    Invoke("Show", timeShow);
}

void TutorialHide::Hide() { GetObject().SetActive(false); }

// The follow-up hint belongs to the tutorial level only.
void TutorialHide::Show() {
    if (PrefManager::GetLevel() == 0 && openedObject) openedObject->SetActive(true);
}

}  // namespace ss
