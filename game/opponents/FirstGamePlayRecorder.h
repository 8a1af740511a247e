#pragma once
// The uploader of first-game recordings: RecordAI's fields and upload, to "recorder.php". The
// game fills its sample list nowhere and calls its upload nowhere; a scene binding may.
#include "game/opponents/MotionUploader.h"

namespace ss {

class FirstGamePlayRecorder : public MotionUploader {
 public:
    static FirstGamePlayRecorder* _instance;  // set at creation, cleared on destroy

 protected:
    const char* UploadPath() const override { return "recorder.php"; }
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace ss
