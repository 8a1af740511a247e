#pragma once
// Looks up the names of the friend list: Show_name() sends the first values of the friend list
// beside it (ark_liste_id on the same object) joined by commas and appends the names of the
// answer, at its odd fields, to ids. Without a friend list beside it, it sends an empty list.
#include <string>
#include <vector>

#include "game/community/RequestScript.h"
#include "game/community/bl_ark_liste_isim.h"

namespace ss {

class Object;

class ark_liste_isim : public RequestScript<bl_ark_liste_isim> {
 public:
    static constexpr const char* kPath = "multi/bl_ark_liste_isim.php";

    std::string m_User;
    std::string m_Password;
    std::vector<std::string> ids;
    std::string isimler;
    std::string arkadas;
    Object* arkadas_listesi = nullptr;

    void Show_name();
    void Login();

 protected:
    Shape GetShape() const override { return {.guarded = false, .keeps = false, .fieldsRead = 1}; }
    Form BuildForm() const override { return {{"name", m_User}}; }
    void OnSuccess(const Fields& fields) override;
    std::string UserValue(const Fields&) const override { return m_User; }
};

}  // namespace ss
