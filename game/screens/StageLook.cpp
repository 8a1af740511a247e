/*
 * Turns a level number into an index into the list of looks and copies that look's values onto the
 * scene's settings, sun, meshes and props. The first look goes on at start; after that each frame
 * works out the index and compares it with the one in place, so the copying is done only when it
 * differs.
 */
#include "game/screens/StageLook.h"

#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "platform/core/object.h"
#include "platform/core/show.h"
#include "platform/math/quat.h"
#include "platform/render/scene/light_component.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/render/scene/render_settings_component.h"

namespace ss {

namespace {
constexpr int kLevelsPerStage = 5;
}

SS_REGISTER(StageLook, Behaviour) {
    c.Field("looks", &StageLook::looks);
    c.Field("settings", &StageLook::settings);
    c.Field("sun", &StageLook::sun);
    c.Field("grass", &StageLook::grass);
    c.Field("stripes", &StageLook::stripes);
    c.Field("stands", &StageLook::stands);
}

// Whole division groups the levels: 0 to 4 give stage 0, and 12 gives stage 2. A negative level
// counts as stage 0, so the index taken from it cannot fall below zero.
int StageLook::StageOf(int level) { return level < 0 ? 0 : level / kLevelsPerStage; }

void StageLook::OnStart() { Apply(StageOf(PrefManager::GetLevel())); }

// The level in play is the sequence's; in the menu it is the stored one.
void StageLook::OnFrame() {
    const LevelManager* levels = LevelManager::_instance;
    const int level = levels ? levels->m_LevelId : PrefManager::GetLevel();
    // Stage 2 with two looks gives look 0. With no looks the -1 equals the starting applied_, so
    // nothing is done.
    const int look = looks.empty() ? -1 : StageOf(level) % static_cast<int>(looks.size());
    if (look != applied_) Apply(StageOf(level));
}

void StageLook::Apply(int stage) {
    if (looks.empty()) return;
    const int index = stage % static_cast<int>(looks.size());
    applied_ = index;
    const Look& look = looks[static_cast<size_t>(index)];
    if (settings) {
        settings->skyTopColor = look.skyTop;
        settings->skyBottomColor = look.skyBottom;
        settings->fogColor = look.fog;
        settings->ambientColor = look.ambient;
        settings->ambientIntensity = look.ambientIntensity;
    }
    if (sun) {
        sun->color = look.sun;
        sun->intensity = look.sunIntensity;
        sun->GetTransform().SetLocalRotation(
            Quat::Euler(look.sunAngles.x, look.sunAngles.y, look.sunAngles.z));
    }
    for (MeshRenderer* m : grass)
        if (m) m->color = look.grass;
    for (MeshRenderer* m : stripes)
        if (m) m->color = look.grassStripe;
    for (MeshRenderer* m : stands)
        if (m) m->color = look.stands;
    // Runs over all looks, so the previous props go off as the new ones come on. Looks must not
    // share a props object: a later look would hide it again.
    for (size_t i = 0; i < looks.size(); ++i) Show(looks[i].props, static_cast<int>(i) == index);
}

}  // namespace ss
