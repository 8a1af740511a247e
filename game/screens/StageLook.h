#pragma once
// Each stage of five levels has a look of its own: sky, fog, ambient light, the sun's colour,
// strength and angle, the colours of the grass and of the crowd's stands, and a set of props
// only that stage shows. The look of the stored level's stage is put on when the scene starts
// (so the menu already shows where play will go) and again whenever the level in play changes.
// With fewer looks than stages the looks repeat. Main thread only.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"
#include "platform/math/color.h"
#include "platform/math/vec3.h"

namespace ss {

class LightComponent;
class MeshRenderer;
class Object;
class RenderSettingsComponent;

class StageLook : public Behaviour {
 public:
    struct Look {
        Color skyTop = Color::White();
        Color skyBottom = Color::White();
        Color fog = Color::White();
        Color ambient = Color::White();
        float ambientIntensity = 0.45f;
        Color sun = Color::White();
        float sunIntensity = 0.85f;
        Vec3 sunAngles{50, 60, 0};  // the sun's Euler angles, degrees
        Color grass = Color::White();
        Color grassStripe = Color::White();
        Color stands = Color::White();
        Object* props = nullptr;  // shown for this stage only

        static void Reflect(RecordFields<Look>& r) {
            r.Field("skyTop", &Look::skyTop)
                .Field("skyBottom", &Look::skyBottom)
                .Field("fog", &Look::fog)
                .Field("ambient", &Look::ambient)
                .Field("ambientIntensity", &Look::ambientIntensity)
                .Field("sun", &Look::sun)
                .Field("sunIntensity", &Look::sunIntensity)
                .Field("sunAngles", &Look::sunAngles)
                .Field("grass", &Look::grass)
                .Field("grassStripe", &Look::grassStripe)
                .Field("stands", &Look::stands)
                .Field("props", &Look::props);
        }
    };

    std::vector<Look> looks;  // one a stage, the first for the first stage
    RenderSettingsComponent* settings = nullptr;
    LightComponent* sun = nullptr;
    std::vector<MeshRenderer*> grass;    // take the grass colour
    std::vector<MeshRenderer*> stripes;  // take the stripe colour
    std::vector<MeshRenderer*> stands;   // take the stands colour

    // The stage a level belongs to: five levels a stage.
    static int StageOf(int level);
    int Applied() const { return applied_; }

    void OnStart() override;
    void OnFrame() override;

 private:
    void Apply(int stage);
    int applied_ = -1;  // the look in place, as an index into looks
};

}  // namespace ss
