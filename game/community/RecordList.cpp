/*
 * Turns a success answer into the parallel lists ids and ids_2. OnSuccess hands the fields to
 * ReadRecords, which filters them as the subclass's GetChecks says. It only appends, so a subclass
 * that wants a fresh list calls ClearLists before StartAndTakeId.
 */
#include "game/community/RecordList.h"

#include <algorithm>

#include "game/community/ark_istek.h"
#include "game/community/ark_liste_id.h"
#include "game/community/istek_yolladiklarim.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER_ABSTRACT(RecordList, CommunityRequest) {}

namespace {
bool Contains(const std::vector<std::string>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}
}  // namespace

void RecordList::ClearLists() {
    ids.clear();
    ids_2.clear();
}

void RecordList::StartAndTakeId() {
    // The order matters: the form is built from m_User, so swapping these lines would change the
    // name this request sends.
    StartRequest();
    m_User = MyidText();
}

void RecordList::OnSuccess(const Fields& fields) {
    Log::Debug("Login ", fields.size() > 1 ? fields[1] : std::string());
    Log::Debug("okeyy");
    ReadRecords(fields);
}

void RecordList::ReadRecords(const Fields& fields) {
    const Checks checks = GetChecks();
    const std::string username = Prefs::GetString("Username");
    const int32_t stored = Prefs::GetInt("Myid");
    // Received requests, then friends, then sent requests, from this object.
    std::vector<const RecordList*> others;
    if (checks == Checks::SelfAndOthers) {
        const Object& o = GetObject();
        others = {o.GetComponent<ark_istek>(), o.GetComponent<ark_liste_id>(),
                  o.GetComponent<istek_yolladiklarim>()};
    }
    for (const protocol::AnswerRecord& r : protocol::ReadRecords(fields)) {
        // These three are set before the checks, so afterwards they describe the last record read,
        // even a dropped one.
        arkadas = r.name;
        arkadas_id = r.id;
        myidd = protocol::ReadNumber(r.id);
        if (checks != Checks::None && (r.name == username || myidd == stored)) continue;
        bool listed = false;
        // Either match is enough: if another list holds Ali with id 7, both (Ali, 9) and (Can, 7)
        // are dropped. Absent components are skipped.
        for (const RecordList* other : others)
            if (other && other != this && (Contains(other->ids, r.name) || Contains(other->ids_2, r.id)))
                listed = true;
        if (listed) {
            Log::Debug("sildi id");
            continue;
        }
        ids.push_back(r.name);
        ids_2.push_back(r.id);
    }
}

}  // namespace ss
