#pragma once
// The recorded opponent of a boss level, on HUD panel 5. The boss set-up enables it; the first
// enabling of a load downloads the recordings file ("results.json" on the recording server),
// picks one record at random, shows "Matched :" and its name, and 3 s of game time later starts
// the race: the player's figure comes back, the level's boss countdown starts and the record's
// samples replay on the opponent figure (testRagdoll), one every 0.1 s of game time on a fixed
// clock, each easing its hips towards the sample after every frame's updates.
//
// Where the download fails or gives no usable record, the file bundled with the game
// (fallbackFile, content-relative) stands in; should that fail too, the race starts without an
// opponent, so a boss level can always be played and always ends. A sample with a rotation of
// no length is skipped (the opponent holds the one before); a value that is not a finite number
// ends the replay there. The opponent's name is only ever shown as text.
//
// The opponent figure's hips should be kinematic (they are placed, not pushed) and its parts
// triggers on layer 11: it meets nothing, and the shared points tell the racers apart by layer.
// Game time throughout; main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace ss {

class RagdollController;
class Transform;

class RemoteAI : public Behaviour {
 public:
    static RemoteAI* _instance;  // set at creation, cleared on destroy
    static constexpr float kAnnounceSeconds = 3.0f;
    static constexpr double kSampleSeconds = 0.1;
    static constexpr float kEaseRate = 12.0f;  // easing factor per second of frame time

    // The records of the file, held as the member "array".
    template <class T>
    struct Wrapper {
        std::vector<T> array;
    };
    // A JSON array text of objects as records (T::FromJson); null when it is not one. Defined
    // for jsonDataClass.
    template <class T>
    static std::optional<std::vector<T>> getJsonArray(const std::string& json);

    // A position, a rotation and an identifier; raised by PublishTheEvent when set.
    using PublishHandler = std::function<void(Vec3, Quat, int)>;
    static PublishHandler Publish;
    static void PublishTheEvent(Vec3 position, Quat rotation, int id);

    // ---- scene data ----
    RagdollController* testRagdoll = nullptr;              // the opponent figure
    std::string fallbackFile = "recordings/results.json";  // under the content folder, or absolute

    // ---- state ----
    Transform* transformObject = nullptr;  // the opponent's hips
    std::vector<std::string> pos;          // the chosen motion text split at every 'x'
    std::vector<std::string> joints;       // one entry a sample: eight values each followed by 'z'
    float posx = 0, posy = 0, posz = 0, rotx = 0, roty = 0, rotz = 0, rotw = 0, status = 0;
    Vec3 lastPos;
    Quat lastRot;
    bool fillValue = false;  // the opponent is being driven

    // Picks a record of the file text, announces it and calls Filler 3 s later. False (nothing
    // announced, nothing scheduled) when the text gives no record with a motion text.
    bool processJSOnData(const std::string& text);
    // The race starts: the name's holder hides, the player's figure shows, the replay and the
    // level's boss countdown start.
    void Filler();
    // Another replay over the same samples, sharing the next-sample index.
    void CharacterPose();
    int NextSample() const { return val; }
    const std::string& Url() const { return jsonURL; }

    void OnAfterFrame() override;

 protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

 private:
    Routine Download();
    Routine Lerper();
    // The bundled recordings when the server's gave nothing; else a race without an opponent.
    void FallBack();
    void ShowHips(bool on);
    bool ApplySample(const std::string& entry);  // false: a value did not parse

    std::string jsonURL;
    int x = 0;
    int val = 0;
    bool enabledOnce_ = false;
};

}  // namespace ss
