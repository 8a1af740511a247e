/*
 * Moves world-space particles forward in time and adds new ones from a steady rate and a burst per
 * cycle. Play and the frame step both add through Emit, which holds the count under the cap, and
 * Emit makes each particle in Spawn, which draws its place and direction from the emitter's own
 * generator. Within a frame the old particles move and expire first, then the cycle clock decides
 * what is born.
 */
#include "platform/render/scene/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace ss {

SS_REGISTER(ParticleEmitter, Behaviour) {
    c.Field("playOnAwake", &ParticleEmitter::playOnAwake);
    c.Field("looping", &ParticleEmitter::looping);
    c.Field("duration", &ParticleEmitter::duration);
    c.Field("rate", &ParticleEmitter::rate);
    c.Field("burst", &ParticleEmitter::burst);
    c.Field("lifetime", &ParticleEmitter::lifetime);
    c.Field("startSpeed", &ParticleEmitter::startSpeed);
    c.Field("spread", &ParticleEmitter::spread);
    c.Field("area", &ParticleEmitter::area);
    c.Field("gravity", &ParticleEmitter::gravity);
    c.Field("startColor", &ParticleEmitter::startColor);
    c.Field("endColor", &ParticleEmitter::endColor);
    c.Field("size", &ParticleEmitter::size);
    c.Field("round", &ParticleEmitter::round);
    c.Field("maxParticles", &ParticleEmitter::maxParticles);
    c.Field("randomSeed", &ParticleEmitter::randomSeed);
    c.Operation("Play", &ParticleEmitter::Play);
    c.Operation("Stop", &ParticleEmitter::Stop);
    c.Operation("Clear", &ParticleEmitter::Clear);
    c.Operation("Emit", &ParticleEmitter::Emit);
}

void ParticleEmitter::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEmitter::OnDisable() {
    Stop();
    Clear();
}

void ParticleEmitter::Play() {
    playing_ = true;
    cycleTime_ = 0;
    pending_ = 0;
    Emit(burst);
}

void ParticleEmitter::Stop() { playing_ = false; }

void ParticleEmitter::Clear() { particles_.clear(); }

void ParticleEmitter::Emit(int n) {
    // What the cap refuses is dropped, not owed; a zero or negative n adds nothing.
    for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
}

void ParticleEmitter::Spawn() {
    // Once, at the first particle: later plays continue the same sequence, and changing randomSeed
    // or moving the object in the hierarchy has no effect by then.
    if (!seeded_) {
        // The object's path keeps emitters of one scene apart without touching the game's
        // own random numbers.
        const std::string path = GetObject().Path();
        uint32_t hash = 2166136261u;
        for (char ch : path) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
        random_.Reseed(hash ^ static_cast<uint32_t>(randomSeed));
        seeded_ = true;
    }
    const Transform& t = GetTransform();
    const Vec3 offset{random_.NextFloat(-0.5f, 0.5f) * area.x, random_.NextFloat(-0.5f, 0.5f) * area.y,
                      random_.NextFloat(-0.5f, 0.5f) * area.z};
    // A direction inside the cone: uniform over the cap's area, not its angle.
    const float maxTilt = std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad;
    // Uniform in the cosine, which spreads directions evenly over the sphere's surface: with
    // spread 90 a draw of 0.5 gives cosine 0.5, a tilt of 60 degrees; with 180 the cosine runs
    // from 1 down to -1.
    const float cosTilt = 1.0f - random_.NextValue() * (1.0f - std::cos(maxTilt));
    const float sinTilt = std::sqrt(std::max(0.0f, 1.0f - cosTilt * cosTilt));
    const float turn = random_.NextFloat(0.0f, 2.0f * kPi);
    const Vec3 local{sinTilt * std::cos(turn), cosTilt, sinTilt * std::sin(turn)};
    Particle p;
    p.position = t.TransformPoint(offset);
    p.velocity = t.TransformDirection(local) * startSpeed;
    p.lifetime = lifetime;
    particles_.push_back(p);
}

void ParticleEmitter::OnFrame() { Simulate(Time::DeltaTime()); }

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0.0f) return;
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity before position, so this step's gravity already moves the particle.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    cycleTime_ += dt;
    pending_ += std::max(0.0f, rate) * dt;
    // Only whole particles are born and the rest is carried: rate 10 at 0.016 s owes 0.16 a frame,
    // so the seventh frame reaches 1.12, emits one and keeps 0.12.
    const int due = static_cast<int>(pending_);
    pending_ -= static_cast<float>(due);
    Emit(due);
    if (cycleTime_ >= duration) {
        if (looping) {
            // Keeps the overshoot so cycles do not drift: 5.02 of 5 goes on from 0.02. A step
            // longer than a cycle still bursts once. The lower limit keeps the divisor above 0.
            cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
            Emit(burst);
        } else {
            playing_ = false;
        }
    }
}

Color ParticleEmitter::ColorOf(const Particle& p) const {
    return Lerp(startColor, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

void ParticleEmitter::CheckData(DataCheck& check) const {
    if (!(lifetime > 0)) check.Fail("lifetime", "must be greater than 0");
    if (!(duration > 0)) check.Fail("duration", "must be greater than 0");
    if (!(rate >= 0)) check.Fail("rate", "must not be negative");
    if (burst < 0) check.Fail("burst", "must not be negative");
    if (maxParticles < 0) check.Fail("maxParticles", "must not be negative");
    if (!(size.x > 0 && size.y > 0)) check.Fail("size", "must be greater than 0");
}

}  // namespace ss
