/*
 * Carries a button press on a friend entry through to the server and back to the entry's buttons.
 * Act records the entry and the values to send, and bekle delays before StartRequest hands over to
 * the base class. pending_ spans from the press to the outcome; the success, failure and disable
 * hooks each clear it and then hide the entry or re-enable its buttons.
 */
#include "game/community/EntryAction.h"

#include "game/community/EntryActionLog.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/selectable.h"
#include "protocol/community_answer.h"

namespace ss {

SS_REGISTER_ABSTRACT(EntryAction, CommunityRequest) {
    CommunityRequest::DescribeConfiguredUrl(c);
    c.Operation("Login", &EntryAction::Login);
    c.Operation("bekle", &EntryAction::bekle);
}

void EntryAction::OnCreate() {
    CommunityRequest::OnCreate();
    // The class name picks the endpoint setting, so renaming a derived class also changes the key
    // it looks up.
    ResolveConfiguredUrl(Class()->name.c_str());
}

// Climbs EntryDepth parents and stops early at null when the hierarchy is shallower.
Object* EntryAction::Entry() const {
    Object* o = &GetObject();
    for (int i = 0; i < EntryDepth() && o; ++i) o = o->Parent();
    return o;
}

void EntryAction::Act() {
    Object* entry = Entry();
    // Must be stored before SetEntryButtons, which works on entry_. The weak reference lets later
    // steps find out that the entry has gone.
    entry_ = WeakRef<Object>(entry);
    SetEntryButtons(false);
    pending_ = true;
    myid = Prefs::GetInt("Myid");
    name = entry ? entry->Name() : std::string();
    StartRoutine(bekle());
}

Routine EntryAction::bekle() {
    co_await WaitGameSeconds(kDelay);
    StartRequest();
}

void EntryAction::BeforeSplit(const std::string& body) { EntryActionLog::Body(body); }

void EntryAction::OnSuccess(const Fields& fields) {
    EntryActionLog::Success(fields);
    // Indexing field 1 relies on the base class having checked for two fields. The next press
    // reads "Myid" from Prefs again.
    myid = protocol::ReadNumber(fields[1]);
}

void EntryAction::AfterSuccessWait() {
    pending_ = false;
    if (Object* entry = entry_.Get()) entry->SetActive(false);
}

void EntryAction::AfterFailure() {
    pending_ = false;
    SetEntryButtons(true);
}

void EntryAction::OnDisable() {
    CommunityRequest::OnDisable();
    // Without a press in progress the buttons were not switched off here, so there is nothing to
    // give back.
    if (!pending_) return;
    pending_ = false;
    isLogin = false;
    SetEntryButtons(true);
}

void EntryAction::SetEntryButtons(bool on) {
    if (Object* entry = entry_.Get())
        for (Selectable* s : entry->GetComponentsInChildren<Selectable>(true)) s->interactable = on;
}

}  // namespace ss
