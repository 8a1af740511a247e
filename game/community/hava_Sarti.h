#pragma once
// Asks the configured endpoint for the weather value at start and stores it under "hava_sarti"
// (a field that is not a number stores 0).
#include <string>

#include "game/community/RequestScript.h"
#include "game/community/bl_hava_login.h"

namespace ss {

class hava_Sarti : public RequestScript<bl_hava_login> {
 public:
    std::string m_User;
    std::string m_Password;
    int havasartii = 0;

    void Login() { StartRequest(); }
    void OnStart() override { StartRequest(); }

 protected:
    void OnCreate() override;
    Shape GetShape() const override { return {.guarded = true, .keeps = true}; }
    Form BuildForm() const override { return {{"name", m_User}, {"password", m_Password}}; }
    void OnSuccess(const Fields& fields) override;
    std::string UserValue(const Fields&) const override { return m_User; }
};

}  // namespace ss
