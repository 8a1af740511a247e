#pragma once
// Asks the service for the id of the name stored under "Username" and stores it as "Myid", the
// id twelve other requests send. Runs each time it is enabled. The install's "Username" is
// written first when there is none, so every install asks under a name of its own. An id that is
// not a number is a failed answer and leaves a good stored "Myid" alone.
#include <string>

#include "game/community/RequestScript.h"
#include "game/community/bl_my_id.h"

namespace ss {

class my_id : public RequestScript<bl_my_id> {
 public:
    static constexpr const char* kPath = "multi/bl_my_id.php";

    std::string m_User;
    std::string m_Password;
    int myid = 0;

    // Starts the request, then takes the stored id as the next request's name.
    void Login();

 protected:
    void OnEnable() override;
    Shape GetShape() const override { return {.guarded = false, .keeps = false}; }
    Form BuildForm() const override { return {{"name", m_User}}; }
    bool Usable(const Fields& fields) const override;
    void OnSuccess(const Fields& fields) override;
    std::string UserValue(const Fields&) const override { return m_User; }
};

}  // namespace ss
