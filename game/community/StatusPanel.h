#pragma once
// What every status panel of the community screens has: a status text, two animation players
// for a pair of sliding sub-panels, and the buttons that slide them. The class-wide part (the
// status text that requests write into and the login event) lives in StatusPanelOf<Self>, once per
// panel class. Main thread only.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"
#include "platform/math/color.h"
#include "platform/ui/animation_player.h"

namespace ss {

class Image;
class Object;
class Text;

class StatusPanel : public Behaviour {
 public:
    static constexpr const char* SavedUser = "UserName";  // the remember-me key

    Object* PlayerInfo = nullptr;
    AnimationPlayer* LoginAnim = nullptr;
    AnimationPlayer* RegisterAnim = nullptr;
    Text* Description = nullptr;
    Image* BlackScreen = nullptr;

    // Slide the sub-panels and clear the class's status text. Panels without animation players
    // only clear the text.
    void ShowLogin();
    void ShowRegister();

    // The scene sets the animation players only on panels that have them.
    template <class T>
    static void DescribeAnimations(ClassBuilder<T>& c) {
        c.Field("PlayerInfo", static_cast<Object * T::*>(&StatusPanel::PlayerInfo));
        c.Field("LoginAnim", static_cast<AnimationPlayer * T::*>(&StatusPanel::LoginAnim));
        c.Field("RegisterAnim", static_cast<AnimationPlayer * T::*>(&StatusPanel::RegisterAnim));
    }

 protected:
    // This panel's handler for its class's login event; it has nothing to do.
    void onLogin(const std::string& /*n*/, int /*k*/, int /*d*/, int /*s*/) {}
    virtual void ClassUpdateDescription(const std::string& text) = 0;

 private:
    Color alpha{0, 0, 0, 0};
};

}  // namespace ss
