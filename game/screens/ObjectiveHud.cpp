/*
 * After each frame's updates, reads the current level's objective flags and counters, rewrites the
 * matching texts and spreads the active cards over their row. The remembered counts and best
 * height belong to one level, so a changed level pointer resets them before anything is counted.
 * Layout runs with or without a level, but moves cards only when the set of shown ones changes.
 */
#include "game/screens/ObjectiveHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/Level.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/show.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"

namespace ss {

namespace {
constexpr float kHeightTextScale = 10;  // the gauge's texts show tenths of a metre

// Cutting off rather than rounding keeps a near miss from reading as reached: 2.99 m against a
// goal of 3 m shows 29 / 30.
int Tenths(float metres) { return Truncated(metres * kHeightTextScale); }
}  // namespace

SS_REGISTER(ObjectiveHud, Behaviour) {
    c.Field("cards", &ObjectiveHud::cards);
    c.Field("gap", &ObjectiveHud::gap);
    c.Field("collectCount", &ObjectiveHud::collectCount);
    c.Field("motionCount", &ObjectiveHud::motionCount);
    c.Field("heightCount", &ObjectiveHud::heightCount);
    c.Field("scoreObjects", &ObjectiveHud::scoreObjects);
    c.Field("bonusName", &ObjectiveHud::bonusName);
    c.Field("bonusRoundText", &ObjectiveHud::bonusRoundText);
    c.Field("timedRoundText", &ObjectiveHud::timedRoundText);
}

void ObjectiveHud::OnAfterFrame() {
    const Level* level = Level::Current();
    if (level != level_) {
        level_ = level;
        // -1 means no count seen yet, so the first number written for a level does not pop.
        lastCollect_ = lastMotion_ = -1;
        dipped_ = false;
        best_ = 0;
    }
    if (level && level->GetObject().ActiveInHierarchy()) {
        const Level::M_System& m = level->m_system;
        if (m.collect) Count(collectCount, m.collectCountRt, m.collectCount, lastCollect_);
        if (m.motion) Count(motionCount, m.motionCountRt, m.motionCount, lastMotion_);
        if (m.highest) Height(*level);
        // After the goal the bounces go on, but the count has said all it needs to.
        if (m.jump && m.jumpCountRt > m.jumpCount)
            if (UIManager* ui = UIManager::_instance; ui && ui->jumpCountTextRT)
                ui->jumpCountTextRT->text = std::to_string(m.jumpCount) + "x";
        for (Object* o : scoreObjects) Show(o, m.comboflip);
        if (m.bonus && bonusName) {
            const bool race = m.flip || m.comboflip || m.highest || m.jump || m.motion || m.collect;
            bonusName->text = race ? timedRoundText : bonusRoundText;
        }
    } else {
        for (Object* o : scoreObjects) Show(o, false);
    }
    Layout();
}

void ObjectiveHud::Count(Text* text, int done, int goal, int& last) {
    if (!text) return;
    // The inner max keeps the upper limit from falling below the lower one, which clamp does not
    // allow. Seven done of five shows 5 / 5.
    const int shown = std::clamp(done, 0, std::max(goal, 0));
    text->text = std::to_string(shown) + " / " + std::to_string(goal);
    // A step forward pops the number, as the flip count does.
    if (last >= 0 && shown > last)
        if (Tween* pop = text->GetObject().GetComponent<Tween>()) pop->Restart();
    // The clamped number is stored, so going from 5 to 6 of 5 is no step forward and does not pop
    // again.
    last = shown;
}

void ObjectiveHud::Height(const Level& level) {
    RagdollController* figure = CharacterManager::LivePlayer();
    if (figure && figure->m_Hips) {
        // Like the level, heights count only once the figure has bounced: not the drop in.
        const float y = figure->m_Hips->Position().y;
        if (y < 0) dipped_ = true;
        // A start at height 4 leaves best_ at 0; after a dip to -0.3, a rise to 2.4 makes it 2.4,
        // and lower bounces leave it there.
        if (dipped_) best_ = std::max(best_, y);
    }
    if (heightCount)
        heightCount->text =
            std::to_string(Tenths(best_)) + " / " + std::to_string(Tenths(level.m_system.highestCount));
}

void ObjectiveHud::Layout() {
    std::vector<RectTransform*> shown;
    int bits = 0;
    for (size_t i = 0; i < cards.size(); ++i) {
        Object* card = cards[i];
        if (!card || !card->ActiveInHierarchy()) continue;
        if (RectTransform* rt = card->GetComponent<RectTransform>()) {
            shown.push_back(rt);
            // One bit for each position in cards: the first and third shown give 1 | 4 = 5. The
            // cap at 30 keeps the shift within a positive 32-bit int.
            bits |= 1 << std::min<size_t>(i, 30);
        }
    }
    // laidOut_ starts at -1, which no set of cards gives, so the first pass goes through. With no
    // card shown the loop below does not run, so nothing is divided by zero.
    if (bits == laidOut_) return;
    laidOut_ = bits;
    const float n = static_cast<float>(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        RectTransform& rt = *shown[i];
        // Anchors are fractions of the row, so the cards follow its width: the second of three
        // spans 1/3 to 2/3.
        rt.anchorMin = Vec2{static_cast<float>(i) / n, 0};
        rt.anchorMax = Vec2{static_cast<float>(i + 1) / n, 1};
        rt.pivot = Vec2{0.5f, 0.5f};
        // The gap goes between cards; the outer edges stay on the row's.
        const float left = i > 0 ? gap * 0.5f : 0.0f;
        const float right = i + 1 < shown.size() ? gap * 0.5f : 0.0f;
        // With a gap of 12 and three cards, the first has left 0 and right 6: its centre moves by
        // -3 and it narrows by 6. The middle one stays centred and narrows by 12.
        rt.anchoredPosition = Vec2{(left - right) * 0.5f, 0};
        rt.sizeDelta = Vec2{-(left + right), 0};
    }
}

}  // namespace ss
