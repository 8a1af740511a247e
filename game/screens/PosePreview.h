#pragma once
// A picture of a pose in the pose shop: a stick figure drawn from the pose's own template, the
// joint targets the figure blends to when it holds that pose, seen from the side. Each limb is a
// copy of `limbPrefab` (a rounded image), the head a copy of `headPrefab`, laid out inside this
// object's rect and scaled to fit it. The near arm and leg draw over the far ones, which take
// `farColor`. Built when the object is first shown, from the first character of the roster.
// Main thread only.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/math/color.h"
#include "platform/math/vec2.h"

namespace ss {

class Object;
class RagdollController;

class PosePreview : public Behaviour {
 public:
    int status = 5;                       // the figure's status whose template is drawn
    Object* limbPrefab = nullptr;         // RectTransform and Image; drawn from its top edge down
    Object* headPrefab = nullptr;         // RectTransform and Image; a circle
    RagdollController* figure = nullptr;  // whose templates; the roster's first when left empty
    Color nearColor = Color::White();
    Color farColor{0.7f, 0.7f, 0.75f, 1.0f};
    float thickness = 0.11f;  // metres, as wide as a limb looks

    // Side-view points of the pose in metres, y up, hips at the origin: shoulder, head centre,
    // elbows, hands, knees, feet (near side first). Empty when there is no template.
    struct Points {
        Vec2 shoulder, head, elbow[2], hand[2], knee[2], foot[2];
    };
    static bool Solve(const RagdollController& figure, int status, Points& out);

 protected:
    void OnCreate() override;

 private:
    void Build(const Points& p);
    void Limb(Vec2 from, Vec2 to, float scale, Vec2 offset, Color color);
};

}  // namespace ss
