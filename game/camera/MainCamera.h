#pragma once
// The game scene's main rig: eases the scene camera towards the current viewpoint (menu or game)
// after every frame's updates. In the game viewpoint the camera keeps the live figure's depth and
// slides sideways once the hips climb to followHeight or above. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class CameraComponent;
class Object;

class MainCamera : public Behaviour {
 public:
    static MainCamera* _instance;  // set at creation, cleared on destroy

    CameraComponent* m_MainCamera = nullptr;  // the camera whose transform this rig moves
    Object* m_MenuTransform = nullptr;
    Object* m_GameTransform = nullptr;    // its x, y and rotation are used; depth comes from the hips
    Object* m_FinishTransform = nullptr;  // no viewpoint switch uses it yet
    float m_Factor = 1;                   // easing rate per second, position and rotation
    float followHeight = 0;               // hips height from which the view moves sideways

    // The current viewpoint; the menu at creation. The play button sets it to m_GameTransform
    // directly; nothing else but the operations below changes it.
    Object* m_targetTransform = nullptr;

    // For scene-bound events.
    void MenuTarget();
    void GameTarget();
    void FinishTarget();

    void OnAfterFrame() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
};

}  // namespace ss
