#include "game/screens/PosePreview.h"

#include <algorithm>
#include <cmath>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/math/quat.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace ss {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// The figure's proportions, metres: hips to shoulder, shoulder to head centre, the limbs.
constexpr float kTorso = 0.55f, kNeck = 0.22f, kHead = 0.15f;
constexpr float kUpperArm = 0.3f, kLowerArm = 0.3f, kUpperLeg = 0.45f, kLowerLeg = 0.45f;
// Joint order of the templates: torso, legs, arms, head, shins, forearms (left, right).
constexpr size_t kTorsoJoint = 0, kUpperLegL = 1, kUpperArmL = 3, kHeadJoint = 5, kLowerLegL = 6,
                 kLowerArmL = 8;
constexpr size_t kJoints = 10;
constexpr float kMargin = 0.9f;  // of the rect the figure may fill

// A bend of a joint in the figure's own plane: the turn about the hips' forward axis.
float Bend(const PoseTemplate& pose, size_t joint) {
    if (joint >= pose.joints.size()) return 0;
    return pose.joints[joint].targetRotation.EulerAngles().z;
}

// A direction in the side view, `degrees` from straight down towards the figure's front.
Vec2 Dir(float degrees) {
    const float a = degrees * kDegToRad;
    return {std::sin(a), -std::cos(a)};
}

// Angles come back in [0, 360); a bend of 350 is one of -10.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }
}  // namespace

SS_REGISTER(PosePreview, Behaviour) {
    c.Field("status", &PosePreview::status);
    c.Field("limbPrefab", &PosePreview::limbPrefab);
    c.Field("headPrefab", &PosePreview::headPrefab);
    c.Field("figure", &PosePreview::figure);
    c.Field("nearColor", &PosePreview::nearColor);
    c.Field("farColor", &PosePreview::farColor);
    c.Field("thickness", &PosePreview::thickness);
}

bool PosePreview::Solve(const RagdollController& figure, int status, Points& out) {
    if (status < 0 || status >= static_cast<int>(figure.m_Positions.size())) return false;
    const PoseTemplate& pose = figure.m_Positions[static_cast<size_t>(status)];
    if (pose.joints.size() < kJoints) return false;
    const float torso = Signed(Bend(pose, kTorsoJoint));
    // The torso points up from the hips; arms hang from the shoulder and legs from the hips,
    // each turned by its joint from where it hangs at rest.
    const float up = 180 + torso;
    out.shoulder = Dir(up) * kTorso;
    out.head = out.shoulder + Dir(up + Signed(Bend(pose, kHeadJoint))) * kNeck;
    for (size_t side = 0; side < 2; ++side) {
        const float arm = torso + Signed(Bend(pose, kUpperArmL + side));
        out.elbow[side] = out.shoulder + Dir(arm) * kUpperArm;
        out.hand[side] = out.elbow[side] + Dir(arm + Signed(Bend(pose, kLowerArmL + side))) * kLowerArm;
        const float leg = Signed(Bend(pose, kUpperLegL + side));
        out.knee[side] = Dir(leg) * kUpperLeg;
        out.foot[side] = out.knee[side] + Dir(leg + Signed(Bend(pose, kLowerLegL + side))) * kLowerLeg;
    }
    return true;
}

void PosePreview::OnCreate() {
    RagdollController* source = figure;
    if (!source)
        if (CharacterManager* roster = CharacterManager::_instance; roster && !roster->m_Characters.empty())
            if (Object* first = roster->m_Characters.front())
                source = first->GetComponent<RagdollController>();
    Points p;
    if (source && Solve(*source, status, p)) Build(p);
}

void PosePreview::Build(const Points& p) {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt || !limbPrefab) return;
    // Fit the figure, head and limb ends included, into the rect, centred.
    std::vector<Vec2> all{{0, 0}, p.shoulder, p.head};
    for (int s = 0; s < 2; ++s) all.insert(all.end(), {p.elbow[s], p.hand[s], p.knee[s], p.foot[s]});
    Vec2 lo = all[0], hi = all[0];
    for (Vec2 v : all) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
    }
    const float pad = kHead + thickness;
    const Vec2 size = rt->Size();
    const float w = hi.x - lo.x + 2 * pad, h = hi.y - lo.y + 2 * pad;
    const float scale = kMargin * std::min(size.x / std::max(w, 1e-3f), size.y / std::max(h, 1e-3f));
    const Vec2 offset = Vec2{-(lo.x + hi.x) * 0.5f, -(lo.y + hi.y) * 0.5f} * scale;
    // Far side first, so the near limbs draw over them.
    Limb(p.knee[1], p.foot[1], scale, offset, farColor);
    Limb({0, 0}, p.knee[1], scale, offset, farColor);
    Limb(p.elbow[1], p.hand[1], scale, offset, farColor);
    Limb(p.shoulder, p.elbow[1], scale, offset, farColor);
    Limb({0, 0}, p.shoulder, scale, offset, nearColor);
    Limb({0, 0}, p.knee[0], scale, offset, nearColor);
    Limb(p.knee[0], p.foot[0], scale, offset, nearColor);
    Limb(p.shoulder, p.elbow[0], scale, offset, nearColor);
    Limb(p.elbow[0], p.hand[0], scale, offset, nearColor);
    if (headPrefab) {
        Object& head = GetWorld().Instantiate(*headPrefab, &GetObject());
        head.SetActive(true);
        if (RectTransform* hr = head.GetComponent<RectTransform>()) {
            hr->anchorMin = hr->anchorMax = Vec2{0.5f, 0.5f};
            hr->pivot = Vec2{0.5f, 0.5f};
            hr->anchoredPosition = p.head * scale + offset;
            hr->sizeDelta = Vec2{2 * kHead * scale, 2 * kHead * scale};
        }
        if (Image* img = head.GetComponent<Image>()) img->color = nearColor;
    }
}

void PosePreview::Limb(Vec2 from, Vec2 to, float scale, Vec2 offset, Color color) {
    Object& limb = GetWorld().Instantiate(*limbPrefab, &GetObject());
    limb.SetActive(true);
    const Vec2 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (RectTransform* lr = limb.GetComponent<RectTransform>()) {
        lr->anchorMin = lr->anchorMax = Vec2{0.5f, 0.5f};
        lr->pivot = Vec2{0.5f, 1.0f};  // the joint end; the limb hangs from it
        lr->anchoredPosition = from * scale + offset;
        lr->sizeDelta = Vec2{thickness * scale, (length + thickness) * scale};
    }
    // A limb hangs straight down before it turns; a turn counter-clockwise swings its free end
    // to the right, towards the figure's front.
    const float degrees = std::atan2(d.x, -d.y) / kDegToRad;
    limb.GetTransform().SetLocalRotation(Quat::Euler(0, 0, degrees));
    if (Image* img = limb.GetComponent<Image>()) img->color = color;
}

}  // namespace ss
