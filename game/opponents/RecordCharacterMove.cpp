/*
 * Turns the movement of the player's live figure into sample texts in RecordAI's list and triggers
 * their upload. OnStart or, with the won-levels setting on, a later OnFrame starts a repeating
 * timer that calls SaveValues; OnFrame also watches for the key and the win. Both paths first call
 * TakeFigure, since the figure can be replaced during a load. The list belongs to RecordAI, so
 * without one nothing is stored or sent.
 */
#include "game/opponents/RecordCharacterMove.h"

#include <cmath>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/opponents/RecordAI.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/rigid_body.h"
#include "protocol/motion_text.h"

namespace ss {

RecordCharacterMove* RecordCharacterMove::_instance = nullptr;

SS_REGISTER(RecordCharacterMove, Behaviour) {
    c.Operation("SaveValues", &RecordCharacterMove::SaveValues);
    c.Operation("SendValues", &RecordCharacterMove::SendValues);
}
SS_STATIC_RESET(RecordCharacterMove) { RecordCharacterMove::_instance = nullptr; }

namespace {
constexpr const char* kUploadKey = "B";
constexpr const char* kUploadWonLevels = "recording.uploadWonLevels";

bool UploadWonLevels() { return Settings::GetBool(kUploadWonLevels, false); }
}  // namespace

void RecordCharacterMove::OnCreate() { _instance = this; }
void RecordCharacterMove::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

// Overwrites all three references even when it fails, so the hips of a figure that has gone are
// not kept. True needs both the roster's figure and a ragdoll with hips.
bool RecordCharacterMove::TakeFigure() {
    CharacterManager* roster = CharacterManager::_instance;
    Object* figure = roster ? roster->m_TempCharacter : nullptr;
    RagdollController* ragdoll = CharacterManager::LivePlayer();
    m_Character = figure;
    ragdoll_ = ragdoll;
    joints = ragdoll && ragdoll->m_Hips ? &ragdoll->m_Hips->GetTransform() : nullptr;
    return figure && joints;
}

// The flag keeps OnFrame from starting a second timer, which would double the samples.
void RecordCharacterMove::Schedule() {
    scheduled_ = true;
    InvokeRepeating("SaveValues", kFirstSampleSeconds, kSampleSeconds);
}

void RecordCharacterMove::OnStart() {
    uploadWonLevels_ = UploadWonLevels();
    if (TakeFigure()) Schedule();
}

void RecordCharacterMove::OnFrame() {
    // Without a figure, neither the key nor a win uploads in this frame; a win still set is picked
    // up once a figure is there.
    if (!TakeFigure()) return;
    if (!scheduled_ && uploadWonLevels_) Schedule();
    if (Input::GetKeyDown(kUploadKey)) SendValues();
    if (uploadWonLevels_ && !uploadedWin_ && GameManager::_instance && GameManager::_instance->win) {
        // win stays true over many frames, so the flag limits this to one upload per recorder.
        uploadedWin_ = true;
        SendValues();
    }
}

void RecordCharacterMove::SaveValues() {
    if (!TakeFigure()) return;
    RecordAI* uploader = RecordAI::_instance;
    if (!uploader) return;
    const int status = static_cast<int>(ragdoll_->m_Status);
    protocol::MotionSample s;
    // A code outside the known range becomes 0 rather than dropping the sample: -1 is written as
    // 0, while its position and rotation are kept.
    s.status = status >= 0 && status <= protocol::kHighestStatusCode ? status : 0;
    const Vec3 p = joints->Position();
    const Quat q = joints->Rotation();
    s.px = p.x;
    s.py = p.y;
    s.pz = p.z;
    s.qx = q.x;
    s.qy = q.y;
    s.qz = q.z;
    s.qw = q.w;
    // One NaN or infinity drops the whole sample, so the list holds only complete ones.
    for (float v : {s.px, s.py, s.pz, s.qx, s.qy, s.qz, s.qw}) {
        if (std::isfinite(v)) continue;
        Log::WarnOnce("RecordCharacterMove: a sample that is not finite was skipped");
        return;
    }
    uploader->posRot.push_back(protocol::FormatSample(s));
}

void RecordCharacterMove::SendValues() {
    if (RecordAI* uploader = RecordAI::_instance)
        uploader->UploadVariables();
    else
        Log::Warn("RecordCharacterMove: no RecordAI to upload through");
}

}  // namespace ss
