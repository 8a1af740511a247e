#pragma once
// What the two uploaders share: the sample list and the upload routine. The upload posts the
// form posRot, level, PLayerName, Country (in this order) to a path on the recording server
// ("recording.url" in the settings), logs "Form upload complete!" or the error text, and never
// retries. The upload text is built afresh from the samples each time, so a second upload sends
// each sample once. Without any sample nothing is sent. Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class MotionUploader : public Behaviour {
 public:
    static constexpr const char* kDefaultServer = "http://127.0.0.1:8421/";

    std::vector<std::string> posRot;  // sample texts in recording order; not scene data

    // Builds the upload text and starts the upload routine.
    void UploadVariables();
    // The upload text of the last upload with samples ("" before one).
    const std::string& UploadText() const { return str; }

    // <recording.url>/<path>: the recording server address from the settings.
    static std::string ServerUrl(const std::string& path);

 protected:
    virtual const char* UploadPath() const = 0;

 private:
    Routine Upload();

    std::string str;  // the upload text; no value until an upload with samples
    bool hasStr = false;
    std::string temp_str;  // the last sample text with its separator
};

}  // namespace ss
