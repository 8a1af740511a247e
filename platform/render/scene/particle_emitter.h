#pragma once
// Sprays short-lived particles from its object: confetti, rain, snow, a gold burst. Particles
// are born at the object (anywhere in a box of `area` about it), fly off along its up axis (+y)
// within `spread` degrees at `startSpeed`, fall with `gravity`, and fade from `startColor` to
// `endColor` over their `lifetime`; they live in world space, so moving the emitter leaves
// them behind.
//
// The simulation runs in game time in OnFrame (headless runs simulate too; a time scale of 0
// freezes it) and is the same on every run: each emitter draws from its own generator, seeded
// from `randomSeed` and its object's path. The RenderSystem draws the particles as billboards.
//
// Playing: `rate` particles per second and `burst` at once at the start of every cycle of
// `duration` seconds; a non-looping emitter stops emitting after one cycle. With playOnAwake it
// starts each time it is enabled on an active object (a celebration shown again bursts again);
// disabling it, or deactivating its object, stops it and removes its particles. Stop() ends
// emission but lets the living particles run out; Clear() removes them. Main thread only.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/math/color.h"
#include "platform/math/random.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace ss {

class ParticleEmitter : public Behaviour {
 public:
    struct Particle {
        Vec3 position;  // world, metres
        Vec3 velocity;  // metres per second
        float age = 0;  // game seconds since birth
        float lifetime = 1;
    };

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.0f;  // game seconds per cycle
    float rate = 10.0f;     // particles per game second while playing
    int burst = 0;          // particles at the start of each cycle
    float lifetime = 2.0f;  // game seconds
    float startSpeed = 2.0f;
    float spread = 30.0f;  // degrees from the up axis; 180 sprays every way
    Vec3 area;             // the box particles are born in, local metres about the object
    Vec3 gravity;          // world acceleration, m/s^2
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    Vec2 size{0.1f, 0.1f};  // width and height of each particle, metres
    bool round = true;      // a soft disc; false a solid quad (rain streaks, confetti)
    int maxParticles = 1000;
    int randomSeed = 0;

    // Starts a new cycle (with its burst). Playing while already playing restarts the cycle.
    void Play();
    void Stop();
    void Clear();
    // Adds n particles at once, playing or not (the cap still applies).
    void Emit(int n);
    bool IsPlaying() const { return playing_; }
    // Alive particles, in birth order.
    const std::vector<Particle>& Particles() const { return particles_; }
    // A particle's colour for its age.
    Color ColorOf(const Particle& p) const;

    void OnFrame() override;
    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;
    void OnDisable() override;

 private:
    void Spawn();
    void Simulate(float dt);

    std::vector<Particle> particles_;
    Random random_;
    bool seeded_ = false;
    bool playing_ = false;
    float cycleTime_ = 0;
    float pending_ = 0;  // fractional particles owed by the rate
};

}  // namespace ss
