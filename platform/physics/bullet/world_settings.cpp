/*
 * Keeps the gravity, fixed step length and layer rules the simulation runs with, fed from two
 * sources: calls from code and a PhysicsSettings in use. Use and FollowChanges both go through
 * Apply, which copies the settings in and records them in applied_, the baseline for spotting the
 * next edit. Drop ends the following and restores the defaults.
 */
#include "platform/physics/bullet/world_settings.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/physics/physics_settings.h"

namespace ss::bullet {
namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

WorldSettings::WorldSettings() : gravity_(PhysicsSettings::kDefaultGravity) {}

void WorldSettings::SetGravity(Vec3 gravity) {
    if (!Finite(gravity)) {
        Log::Warn("PhysicsWorld: ignoring a gravity that is not finite");
        return;
    }
    gravity_ = gravity;
}

void WorldSettings::SetLayersCollide(int a, int b, bool collide) {
    rules_.SetLayersCollide(a, b, collide);
    layersChanged_ = true;
}

void WorldSettings::ResetLayers() {
    rules_.Reset();
    layersChanged_ = true;
}

void WorldSettings::Use(const PhysicsSettings& settings) {
    settings_ = &settings;
    Apply(settings);
}

void WorldSettings::Drop(const PhysicsSettings& settings) {
    // Compares addresses, so a late Drop of settings that another Use has already replaced leaves
    // the newer ones in force.
    if (settings_ != &settings) return;
    settings_ = nullptr;
    RestoreDefaults();
}

void WorldSettings::FollowChanges() {
    if (!settings_) return;
    const PhysicsSettings& s = *settings_;
    std::vector<std::pair<int, int>> pairs;
    for (const LayerPair& p : s.ignoredLayerPairs) pairs.emplace_back(p.a, p.b);
    // Compared with what was last read from the settings, not with gravity_: a SetGravity from
    // code holds until one of these three is edited, and then Apply writes all of them again.
    if (s.gravity == applied_.gravity && s.fixedTimestep == applied_.fixedTimestep && pairs == applied_.pairs)
        return;
    Apply(s);
}

void WorldSettings::Apply(const PhysicsSettings& s) {
    if (Finite(s.gravity))
        gravity_ = s.gravity;
    else
        Log::Warn("PhysicsSettings: gravity is not finite; keeping ", gravity_.x, ",", gravity_.y, ",",
                  gravity_.z);
    if (s.fixedTimestep > 0 && std::isfinite(s.fixedTimestep))
        Time::SetFixedDeltaTime(s.fixedTimestep);
    else
        Log::Warn("PhysicsSettings: fixedTimestep ", s.fixedTimestep, " is not above 0; keeping ",
                  Time::FixedDeltaTime());
    rules_.Reset();
    applied_.pairs.clear();
    for (const LayerPair& p : s.ignoredLayerPairs) {
        rules_.SetLayersCollide(p.a, p.b, false);
        applied_.pairs.emplace_back(p.a, p.b);
    }
    // Recorded even when refused above: a fixedTimestep of 0 warns once, then compares equal at
    // the next step.
    applied_.gravity = s.gravity;
    applied_.fixedTimestep = s.fixedTimestep;
    layersChanged_ = true;
}

void WorldSettings::RestoreDefaults() {
    gravity_ = PhysicsSettings::kDefaultGravity;
    Time::SetFixedDeltaTime(PhysicsSettings::kDefaultFixedTimestep);
    rules_.Reset();
    layersChanged_ = true;
}

}  // namespace ss::bullet
