#pragma once
// Fetches the administrator's message for this player at start and, when there is one, shows it
// in admin_mesaj_panel. yonlendir() follows the message's link, kapat() just hides the panel.
#include <string>

#include "game/community/RequestScript.h"
#include "game/community/bl_admin_gelen_mesaj.h"

namespace ss {

class Object;
class Text;

class admin_gelen_mesaj : public RequestScript<bl_admin_gelen_mesaj> {
 public:
    static constexpr const char* kPath = "multi/bl_admin_mesaj_vask.php";

    std::string m_User;
    std::string m_Password;
    int myid = 0;
    int versiyon = 0;
    Object* admin_mesaj_panel = nullptr;
    Text* mesaj_text = nullptr;
    std::string link;
    Object* panel = nullptr;

    void Login();
    // Hides panel, then opens link in the system browser (http and https only).
    void yonlendir();
    void kapat();

    void OnStart() override { Login(); }

 protected:
    Shape GetShape() const override { return {.guarded = true, .keeps = true, .fieldsRead = 3}; }
    Form BuildForm() const override { return {{"myid", std::to_string(myid)}}; }
    void OnSuccess(const Fields& fields) override;
    void AfterLoginEvent() override;
    std::string UserValue(const Fields&) const override { return m_User; }
};

}  // namespace ss
