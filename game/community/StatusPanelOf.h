#pragma once
// One status panel class: the class-wide status text mDescrip (the Description of the panel of
// this class created last) and the class-wide login event OnLogin. Request scripts reach the class
// only through UpdateDescription and OnLoginEvent.
//
// Both are held weakly and dropped with their panel: a panel destroyed by a scene reload leaves no
// pointer behind, and a status update with no live panel of the class does nothing. Self says
// whether its class shows status text (kShowsStatus). Texts from the service arrive cleaned
// (ShownText). Main thread only.
#include <string>

#include "game/community/LoginEvent.h"
#include "game/community/StatusPanel.h"
#include "platform/core/weak_ref.h"
#include "platform/ui/text.h"

namespace ss {

template <class Self>
class StatusPanelOf : public StatusPanel {
 public:
    static WeakRef<Text> mDescrip;
    static LoginEvent OnLogin;

    static void UpdateDescription(const std::string& t) {
        if constexpr (Self::kShowsStatus) {
            if (Text* text = mDescrip.Get()) text->SetText(t);
        }
    }
    static void OnLoginEvent(const std::string& name, int kills, int deaths, int score) {
        OnLogin.Raise(name, kills, deaths, score);
    }
    // The statics back to a fresh process's (registered with the other class statics).
    static void ResetClass() {
        mDescrip = {};
        OnLogin.Clear();
    }

 protected:
    void OnCreate() override {
        mDescrip = WeakRef<Text>(Description);
        handler_ =
            OnLogin.Add(*this, [this](const std::string& n, int k, int d, int s) { onLogin(n, k, d, s); });
    }
    void OnDisable() override {
        if (handler_) OnLogin.Remove(handler_);
        handler_ = 0;
    }
    void OnDestroy() override {
        if (Description && mDescrip.Get() == Description) mDescrip = {};
    }
    void ClassUpdateDescription(const std::string& text) override { UpdateDescription(text); }

 private:
    uint64_t handler_ = 0;
};

template <class Self>
WeakRef<Text> StatusPanelOf<Self>::mDescrip;
template <class Self>
LoginEvent StatusPanelOf<Self>::OnLogin;

}  // namespace ss
