#pragma once
// The start-up message: at start it asks the configured endpoint for a message, a version and a
// link; a success shows the message as its panel's status text, stores the version under
// "giris_mesaj", takes the link for yonlendir() and shows giris_panel. The password it sends is
// the setting "community.startupPassword" (never scene data, never logged or shown).
#include <string>

#include "game/community/LoginPanel.h"
#include "game/community/RequestScript.h"

namespace ss {

class Object;

class giris_mesaji : public RequestScript<LoginPanel> {
 public:
    std::string m_User;
    std::string m_Password;
    int versiyon = 0;
    Object* giris_panel = nullptr;
    std::string link;
    Object* panel = nullptr;

    void Login() { StartRequest(); }
    // Hides panel, then opens link in the system browser (http and https only).
    void yonlendir();
    void kapat();

    void OnStart() override { StartRequest(); }

 protected:
    void OnCreate() override;
    Shape GetShape() const override { return {.guarded = true, .keeps = true, .fieldsRead = 4}; }
    Form BuildForm() const override { return {{"name", m_User}, {"password", m_Password}}; }
    void OnSuccess(const Fields& fields) override;
    std::string UserValue(const Fields&) const override { return m_User; }
};

}  // namespace ss
