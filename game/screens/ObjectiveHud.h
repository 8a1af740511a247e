#pragma once
// The objective cards of the HUD as the player reads them. The cards the level's objectives
// switch on share one row side by side, so a level with two goals shows both; the star,
// photo-spot and height cards say how much of the goal is done ("2 / 5"; the height card the
// best height of this play against the goal, in the tenths the gauge uses); the bounce count
// stops at its goal; and the run's flip total shows only on combo levels, where the card counts
// the flips of one hold (elsewhere the flip card already counts them all). The countdown card
// says whether the round is only to be lasted or a goal must be met before it ends.
//
// Runs after every frame's updates, once the level has written its own texts for the frame.
// Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class Level;
class Object;
class Text;

class ObjectiveHud : public Behaviour {
 public:
    std::vector<Object*> cards;  // in the row's order; the shown ones share its width
    float gap = 12;              // canvas units between two cards
    Text* collectCount = nullptr;
    Text* motionCount = nullptr;
    Text* heightCount = nullptr;
    std::vector<Object*> scoreObjects;  // the flip total, shown on combo levels only
    Text* bonusName = nullptr;          // the countdown card's title: a plain round or a race
    std::string bonusRoundText = "BONUS ROUND";
    std::string timedRoundText = "BEAT THE CLOCK";

    void OnAfterFrame() override;

 private:
    void Layout();
    void Count(Text* text, int done, int goal, int& last);
    void Height(const Level& level);

    const Level* level_ = nullptr;  // the level the counts below belong to
    int lastCollect_ = -1;
    int lastMotion_ = -1;
    bool dipped_ = false;  // the hips have been below 0 this play: heights count from then
    float best_ = 0;
    int laidOut_ = -1;  // the shown cards as bits, when last laid out
};

}  // namespace ss
