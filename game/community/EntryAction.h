#pragma once
// An action on one entry of a friend list: the entry is a scene object named after the other
// person, and the script sits on a child of it (EntryDepth 1) or a child of a child (2). The
// action sends that name and the stored id to the configured endpoint one game second after
// the press. The entry's buttons stop answering while the request is out; a success hides the
// entry once isLogin clears, a failure leaves it on screen with its buttons back, so the player
// can try again. (The entry cannot vanish at the press: the script lives inside it, and hiding
// it would end the very request it waits to send.)
#include <string>

#include "game/community/CommunityRequest.h"
#include "platform/core/weak_ref.h"

namespace ss {

class Object;

class EntryAction : public CommunityRequest {
 public:
    static constexpr float kDelay = 1;  // game seconds from the press to the request

    std::string name;
    std::string m_Subject;
    int myid = 4;
    int versiyon = 0;

    void Login() { StartRequest(); }
    Routine bekle();
    // The entry this script acts on; null when its object has no such ancestor.
    Object* Entry() const;

 protected:
    virtual int EntryDepth() const = 0;
    // The press: remembers the entry, takes its name and the stored id, sends a second later.
    void Act();

    void OnCreate() override;
    Shape GetShape() const override { return {.guarded = true, .keeps = false}; }
    Form BuildForm() const override { return {{"name", name}, {"myid", std::to_string(myid)}}; }
    void BeforeSplit(const std::string& body) override;
    void OnSuccess(const Fields& fields) override;
    std::optional<std::string> SuccessStatus(const Fields&) const override { return "1"; }
    std::string UserValue(const Fields& fields) const override { return fields[1]; }
    void AfterSuccessWait() override;
    void AfterFailure() override;
    // Hidden before its request went out (the screen closed, the page changed): the action is
    // gone with its routine, so the entry gets its buttons back for another try.
    void OnDisable() override;

 private:
    void SetEntryButtons(bool on);
    WeakRef<Object> entry_;
    bool pending_ = false;
};

}  // namespace ss
