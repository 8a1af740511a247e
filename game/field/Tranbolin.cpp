/*
 * Plays a random bounce clip shortly after a contact. OnContactBegin closes the gate `once` and
 * starts Oncer, which waits, plays and reopens it, so contacts in between are dropped, not queued.
 */
#include "game/field/Tranbolin.h"

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/math/random.h"

namespace ss {

namespace {
constexpr double kSoundDelaySeconds = 0.2;   // real time from the contact to the sound
constexpr double kLockoutRestSeconds = 0.3;  // real time after the sound before the next may start

bool FigureDead() {
    const RagdollController* ragdoll = CharacterManager::LivePlayer();
    return ragdoll && ragdoll->dead;
}
}  // namespace

SS_REGISTER(Tranbolin, Behaviour) {
    c.Field("trambolinSounds", &Tranbolin::trambolinSounds);
    c.Field("once", &Tranbolin::once);
}

void Tranbolin::OnContactBegin(const Contact&) {
    if (!once) return;
    once = false;
    StartRoutine(Oncer());
}

Routine Tranbolin::Oncer() {
    co_await WaitRealSeconds(kSoundDelaySeconds);
    // Death is checked after the delay, so a figure that dies within those 0.2 s makes no sound.
    // With no live figure FigureDead is false and the clip still plays.
    if (!FigureDead() && !trambolinSounds.empty()) {
        const int pick = Random::RangeExclusive(0, static_cast<int>(trambolinSounds.size()));
        if (AudioSource* source = GetComponent<AudioSource>()) {
            source->PlayOneShot(trambolinSounds[static_cast<size_t>(pick)]);
        } else {
            Log::WarnOnce("Tranbolin ", GetObject().Name(), ": no AudioSource; bounces are silent");
        }
    }
    // Reached on the silent paths too, so the gate reopens whether or not a clip was played.
    co_await WaitRealSeconds(kLockoutRestSeconds);
    once = true;
}

}  // namespace ss
