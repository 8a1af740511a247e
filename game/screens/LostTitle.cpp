/*
 * Picks one of three texts from the current level's state at the moment of enabling.
 */
#include "game/screens/LostTitle.h"

#include "game/flow/Level.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(LostTitle, Behaviour) {
    c.Field("title", &LostTitle::title);
    c.Field("fell", &LostTitle::fell);
    c.Field("timeUp", &LostTitle::timeUp);
    c.Field("outscored", &LostTitle::outscored);
}

void LostTitle::OnEnable() {
    if (!title) return;
    const Level* level = Level::Current();
    // The time-out is tested before the boss flag, so a fall in a boss race still reads as a fall;
    // having no level does too.
    if (!level || !level->TimedOut())
        title->text = fell;
    else
        title->text = level->m_system.boss ? outscored : timeUp;
}

}  // namespace ss
