#pragma once
// Samples the player's live figure for RecordAI: 5 s of game time after start, then every
// 0.1 s, one sample text of the hips' world position and rotation and the figure's status code
// (statuses above 11 are written as 0). Only a load that has a live figure when this starts is
// sampled; the figure is taken again every frame, so a fresh one is followed at once. A sample
// with a value that is not finite is skipped. Developer key B uploads what was sampled.
//
// Beyond that, "recording.uploadWonLevels" (off by default) samples any figure of the load and
// uploads once when the level is won, so real play can become opponents. Main thread only.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace ss {

class Object;
class RagdollController;
class Transform;

class RecordCharacterMove : public Behaviour {
 public:
    static RecordCharacterMove* _instance;  // set at creation, cleared on destroy
    static constexpr float kFirstSampleSeconds = 5.0f;
    static constexpr float kSampleSeconds = 0.1f;

    Transform* joints = nullptr;  // the live figure's hips, taken every frame; not scene data

    // One sample of the live figure into RecordAI's list (nothing without a figure).
    void SaveValues();
    // Uploads through RecordAI.
    void SendValues();

    void OnStart() override;
    void OnFrame() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    // The live figure and its hips now; false while there is none.
    bool TakeFigure();
    void Schedule();

    WeakRef<Object> m_Character;
    WeakRef<RagdollController> ragdoll_;
    bool scheduled_ = false;
    bool uploadedWin_ = false;
    bool uploadWonLevels_ = false;  // the setting, read once a load (a lookup by path)
};

}  // namespace ss
