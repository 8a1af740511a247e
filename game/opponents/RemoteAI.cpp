/*
 * Replays a recorded run as the opponent of a race. The first enable starts a download; its text,
 * or else that of the fallback file, is cut by processJSOnData into one entry per sample, and
 * Filler is scheduled to begin the race. Lerper then walks the entries on game time and
 * ApplySample turns each into a target pose, towards which OnAfterFrame eases the hips every
 * frame. If both sources fail, Filler still runs with no entries, so the player can race alone.
 */
#include "game/opponents/RemoteAI.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/Level.h"
#include "game/opponents/MotionUploader.h"
#include "game/opponents/jsonDataClass.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/report_sections.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/math/random.h"
#include "platform/net/http_client.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/text.h"
#include "protocol/motion_text.h"

namespace ss {

RemoteAI* RemoteAI::_instance = nullptr;
RemoteAI::PublishHandler RemoteAI::Publish;

SS_REGISTER(RemoteAI, Behaviour) {
    c.Field("testRagdoll", &RemoteAI::testRagdoll);
    c.Field("fallbackFile", &RemoteAI::fallbackFile);
    c.Operation("Filler", &RemoteAI::Filler);
    c.Operation("CharacterPose", &RemoteAI::CharacterPose);
}
SS_STATIC_RESET(RemoteAI) {
    RemoteAI::_instance = nullptr;
    RemoteAI::Publish = nullptr;
}

namespace {
constexpr const char* kResultsFile = "results.json";
constexpr const char* kMatched = "Matched :";
constexpr char kEntrySeparator = 'z';
// Being a squared length, this means a quaternion shorter than 0.001.
constexpr float kShortestRotation = 1e-6f;  // squared length below which a rotation means nothing

// What a tester of a boss level wants to see in a headless run.
[[maybe_unused]] const bool kOpponentSection = [] {
    ReportSections::Add("opponent", [](nlohmann::json& out) {
        const RemoteAI* ai = RemoteAI::_instance;
        if (!ai) {
            out = nullptr;
            return;
        }
        out = {{"samples", ai->joints.size()},
               {"nextSample", ai->NextSample()},
               {"fillValue", ai->fillValue},
               {"lastPos", {ai->lastPos.x, ai->lastPos.y, ai->lastPos.z}}};
    });
    return true;
}();
}  // namespace

// All or nothing: one element that does not convert rejects the whole text. An empty array is a
// valid result here, and processJSOnData turns it down.
template <class T>
std::optional<std::vector<T>> RemoteAI::getJsonArray(const std::string& json) {
    // The text is read as the array itself: spliced into a wrapper object, a text such as
    // `[], "array": [...]` would close the array early and pass for records.
    const nlohmann::json array = nlohmann::json::parse(json, nullptr, false);
    if (array.is_discarded() || !array.is_array()) return std::nullopt;
    Wrapper<T> wrapper;
    for (const nlohmann::json& element : array) {
        T record;
        if (!T::FromJson(element, record)) return std::nullopt;
        wrapper.array.push_back(std::move(record));
    }
    return wrapper.array;
}
// The template body lives in this source file, so other sources can link only against the types
// instantiated here.
template std::optional<std::vector<jsonDataClass>> RemoteAI::getJsonArray<jsonDataClass>(const std::string&);

void RemoteAI::PublishTheEvent(Vec3 position, Quat rotation, int id) {
    if (Publish) Publish(position, rotation, id);
}

void RemoteAI::OnCreate() {
    jsonURL = MotionUploader::ServerUrl(kResultsFile);
    _instance = this;
}

void RemoteAI::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void RemoteAI::OnEnable() {
    // Stops the easing in OnAfterFrame until Filler runs. This happens on every enable, while the
    // download and the hiding below happen only on the first.
    fillValue = false;
    if (enabledOnce_) return;
    enabledOnce_ = true;
    StartRoutine(Download());
    if (testRagdoll && testRagdoll->m_Hips) {
        transformObject = &testRagdoll->m_Hips->GetTransform();
        // The figure stays hidden until Lerper has waited out its first sample, so it is not seen
        // standing at its scene position.
        ShowHips(false);
    } else {
        Log::Warn("RemoteAI on ", GetObject().Path(),
                  ": no opponent figure with hips; the race has no opponent");
    }
}

void RemoteAI::ShowHips(bool on) {
    if (testRagdoll && testRagdoll->m_Hips) testRagdoll->m_Hips->GetObject().SetActive(on);
}

Routine RemoteAI::Download() {
    const HttpResponse r = co_await Http().Get(jsonURL);
    if (r.Failed()) {
        Log::Warn("RemoteAI: cannot download ", jsonURL, ": ", r.ErrorText());
        FallBack();
    } else if (!processJSOnData(r.body)) {
        Log::Warn("RemoteAI: ", jsonURL, " holds no usable recording");
        FallBack();
    }
}

void RemoteAI::FallBack() {
    // A leading slash means the path is used as it is; "data/run.json" is looked up below the
    // content root.
    const bool absolute = !fallbackFile.empty() && fallbackFile.front() == '/';
    const std::string path = absolute ? fallbackFile : GetWorld().ContentRoot() + "/" + fallbackFile;
    std::ifstream in(path);
    std::stringstream text;
    if (in) text << in.rdbuf();
    // Success has already scheduled Filler inside processJSOnData; going on would schedule it a
    // second time.
    if (in && processJSOnData(text.str())) return;
    Log::Warn("RemoteAI: no usable recording in ", path, " either; the race starts without an opponent");
    // With no entries Lerper ends at once and the hips stay hidden, yet Filler still activates the
    // player's figure and starts the countdown.
    joints.clear();
    Invoke("Filler", kAnnounceSeconds);
}

bool RemoteAI::processJSOnData(const std::string& text) {
    const std::optional<std::vector<jsonDataClass>> records = getJsonArray<jsonDataClass>(text);
    if (!records || records->empty()) return false;
    // One recording is drawn at random. Both ends of the range can be drawn, hence the -1.
    const jsonDataClass& record =
        (*records)[static_cast<size_t>(Random::RangeInclusive(0, static_cast<int>(records->size()) - 1))];
    // Checked before any member or the name label changes, so a refused text leaves no trace when
    // the fallback is tried.
    if (!record.posRot) return false;
    pos.clear();
    for (std::string_view piece : protocol::Split(*record.posRot, protocol::kValueSeparator))
        pos.emplace_back(piece);
    if (UIManager* ui = UIManager::_instance; ui && ui->EnemyName)
        ui->EnemyName->text = kMatched + record.PLayerName.value_or("");
    joints.clear();
    // Steps through whole samples only. With eight values each, 17 pieces (two samples and the
    // empty piece after the last separator) give a bound of 10, so x takes 0 and 8; 15 pieces give
    // a bound of 8, so only the first sample is taken and the incomplete rest is dropped.
    for (x = 0; x < static_cast<int>(pos.size()) - 7; x += protocol::kValuesPerSample) {
        std::string entry;
        // Re-joined with a letter that no decimal number contains; ApplySample splits on the same
        // one.
        for (int k = 0; k < protocol::kValuesPerSample; ++k)
            entry += pos[static_cast<size_t>(x + k)] + kEntrySeparator;
        joints.push_back(std::move(entry));
    }
    Invoke("Filler", kAnnounceSeconds);
    return true;
}

// Starts the race once the match announcement has been up: hides the label's parent, activates the
// player's figure and lets replay and countdown begin together. fillValue is set before Lerper
// starts, so the easing is on from the first target.
void RemoteAI::Filler() {
    UIManager* ui = UIManager::_instance;
    if (ui && ui->EnemyName)
        if (Transform* holder = ui->EnemyName->GetTransform().Parent()) holder->GetObject().SetActive(false);
    if (CharacterManager* roster = CharacterManager::_instance; roster && roster->m_TempCharacter)
        roster->m_TempCharacter->SetActive(true);
    fillValue = true;
    StartRoutine(Lerper());
    // Started on the level, not here, so the countdown belongs to the level object.
    if (Level* level = Level::Current())
        level->StartRoutine(level->BossCounter());
    else
        Log::Warn("RemoteAI: no current level to start the boss countdown of");
}

void RemoteAI::CharacterPose() { StartRoutine(Lerper()); }

// Parses into a local array first, so an entry that fails leaves the previous pose and status
// untouched. False ends the replay, whereas a parsed sample with an unusable rotation returns true
// and the replay goes on.
bool RemoteAI::ApplySample(const std::string& entry) {
    const std::vector<std::string_view> pieces = protocol::Split(entry, kEntrySeparator);
    float v[protocol::kValuesPerSample];
    for (int k = 0; k < protocol::kValuesPerSample; ++k)
        if (static_cast<size_t>(k) >= pieces.size() ||
            !protocol::ParseFloat(pieces[static_cast<size_t>(k)], v[k]))
            return false;
    posx = v[0];
    posy = v[1];
    posz = v[2];
    rotx = v[3];
    roty = v[4];
    rotz = v[5];
    rotw = v[6];
    status = v[7];
    const Quat rot{rotx, roty, rotz, rotw};
    // A quaternion of four zeros has no direction to turn to. The position is skipped along with
    // it, but the status below is still applied.
    if (Dot(rot, rot) < kShortestRotation) {
        Log::Warn("RemoteAI: a sample without a rotation was skipped");
    } else {
        lastPos = Vec3{posx, posy, posz};
        lastRot = rot;  // eased towards, so its length does not matter
    }
    // The status arrives as a float, so only a whole number within the known codes is cast: 3 is
    // taken, while 2.5 or -1 leaves the figure's status as it was.
    if (testRagdoll && status >= 0 && status <= protocol::kHighestStatusCode && status == std::floor(status))
        testRagdoll->m_Status = static_cast<Status>(static_cast<int>(status));
    return true;
}

// One sample every 0.1 s on a clock fixed at the start, so n samples take n x 0.1 s however the
// frames fall.
Routine RemoteAI::Lerper() {
    const double start = Time::GameTime();
    int step = 0;
    // val is a member and step is local: a routine started later by CharacterPose goes on from the
    // sample reached, timed from its own start.
    while (val < static_cast<int>(joints.size())) {
        if (!ApplySample(joints[static_cast<size_t>(val)])) {
            Log::Warn("RemoteAI: sample ", val, " does not read as numbers; the replay ends there");
            co_return;
        }
        val += 1;
        ++step;
        // Waits for the sample's due time, not for a fixed span, so lateness does not add up. If
        // sample 3, due at 0.3 s, is reached at 0.32 s, the wait for 0.4 s is only 0.08 s; a due
        // time already past waits 0.
        co_await WaitGameSeconds(std::max(0.0, start + step * kSampleSeconds - Time::GameTime()));
        ShowHips(true);
    }
}

void RemoteAI::OnAfterFrame() {
    if (!fillValue || !transformObject) return;
    // The share of the remaining gap closed in this frame. At 0.2, a gap of 5 units shrinks to 4;
    // after a long frame the clamp to 1 lands on the target instead of shooting past it.
    const float f = Clamp01(Time::DeltaTime() * kEaseRate);
    transformObject->SetPosition(Lerp(transformObject->Position(), lastPos, f));
    transformObject->SetRotation(Lerp(transformObject->Rotation(), lastRot, f));
}

}  // namespace ss
