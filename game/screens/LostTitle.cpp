#include "game/screens/LostTitle.h"

#include "game/flow/Level.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(LostTitle, Behaviour) {
    c.Field("title", &LostTitle::title);
    c.Field("fell", &LostTitle::fell);
    c.Field("timeUp", &LostTitle::timeUp);
}

void LostTitle::OnEnable() {
    if (!title) return;
    const Level* level = Level::Current();
    title->text = level && level->TimedOut() ? timeUp : fell;
}

}  // namespace ss
