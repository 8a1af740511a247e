#pragma once
// A simple player that plays the game's levels headless through the same taps, holds and drags a
// person gives: Play in the menu, holds on the touch surface while the figure rises, releases
// before it lands, drags to steer it back to the centre or under the level's next collectible or
// pose target, Restart after a death, Next on the final panel. It proves that every level can be
// won and measures how long it takes. Main thread only.
#include <string>
#include <vector>

#include "game/flow/Level.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace ss {

class World;

struct BotLevelResult {
    int level = 0;
    std::string objective;  // the level's goals, e.g. "flip 5 x2" (x2: Stage 2)
    bool won = false;
    double gameSeconds = 0;  // from the press on Play to the win (or the limit)
    int flips = 0;           // flips of the winning play
    int deaths = 0;
    std::string points;  // a race's shared points at its end, "mine : the opponent's"
};

class LevelBot {
 public:
    static constexpr double kDefaultLimitSeconds = 90;

    // Construct it while the menu shows: it reads every level's goals from there.
    explicit LevelBot(World& world, double frameRate = 60, double limitSeconds = kDefaultLimitSeconds)
        : world_(world), dt_(1.0 / frameRate), limit_(limitSeconds) {
        ReadObjectives();
    }

    // Plays the stored level from the screen the game shows now until it is won or the limit of
    // game time has passed. A won level is left through the final panel's Next button; a level
    // the bot gave up on is skipped by storing the next level and reloading, so the next call
    // plays the level after it either way.
    BotLevelResult PlayStoredLevel();

    // A Markdown table of results, one row a level, with a closing line of totals.
    static std::string Table(const std::vector<BotLevelResult>& results);
    static std::string Objective(const Level& level);

 private:
    void ReadObjectives();
    void Step();
    bool Click(const std::string& path);
    void Drive(const Level& level, int levelIndex);
    void Press(Vec2 at);
    void DragTo(Vec2 at);
    void Release();
    Vec3 Target(const Level& level) const;  // where the figure should be; y 0 = anywhere
    const Object* RacePoint(const Level::M_System& m) const;
    float SafeLane(const Level& level) const;
    bool Showing(const std::string& path) const;
    bool CloseAd();
    void LeaveWonLevel(int levelIndex);
    void SkipLevel(int levelIndex);

    World& world_;
    const double dt_;
    const double limit_;
    bool pressed_ = false;
    Vec2 pressAt_;
    bool heldThisBounce_ = false;
    int retry_ = 0;                        // deaths so far on this level
    std::vector<std::string> objectives_;  // by level index
};

}  // namespace ss
