#pragma once
// Asks the configured endpoint for the opponent switch at start and stores it under "YapayzekaYok"
// (a field that is not a number stores 0).
#include <string>

#include "game/community/RequestScript.h"
#include "game/community/bl_botkontrol.h"

namespace ss {

class botkontrol : public RequestScript<bl_botkontrol> {
 public:
    std::string m_User;
    std::string m_Password;
    int bot = 0;

    void Login() { StartRequest(); }
    void OnStart() override { StartRequest(); }

 protected:
    void OnCreate() override;
    Shape GetShape() const override { return {.guarded = true, .keeps = false}; }
    Form BuildForm() const override { return {{"name", m_User}, {"password", m_Password}}; }
    void OnSuccess(const Fields& fields) override;
    std::string UserValue(const Fields&) const override { return m_User; }
};

}  // namespace ss
