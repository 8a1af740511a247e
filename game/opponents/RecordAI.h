#pragma once
// Collects the motion samples of the player's live figure (RecordCharacterMove adds them) and
// uploads them to "newfile.php" on the recording server. One per load of the game scene.
#include "game/opponents/MotionUploader.h"

namespace ss {

class RecordAI : public MotionUploader {
 public:
    static RecordAI* _instance;  // set at creation, cleared on destroy

 protected:
    const char* UploadPath() const override { return "newfile.php"; }
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace ss
