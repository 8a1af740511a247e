#pragma once
// Closes the administrator's message on the service: mesaj_kapat() sends the close one second
// later. It reports nothing to its panel, so no status text ever changes.
#include <string>

#include "game/community/RequestScript.h"
#include "game/community/bl_admin_mesaji.h"

namespace ss {

class Object;

class admin_mesaji : public RequestScript<bl_admin_mesaji> {
 public:
    static constexpr const char* kPath = "multi/bl_admin_mesaj_vask_kapat.php";
    static constexpr float kDelay = 1;  // game seconds from the button to the request

    std::string name;
    std::string m_Subject;
    int myid = 4;
    int versiyon = 0;
    Object* admin_mesaj_panel = nullptr;

    void Login();
    void mesaj_kapat();
    Routine bekle();

 protected:
    Shape GetShape() const override { return {.guarded = true, .keeps = true, .reportsStatus = false}; }
    Form BuildForm() const override { return {{"myid", std::to_string(myid)}}; }
    void BeforeSplit(const std::string& body) override;
    void OnSuccess(const Fields& fields) override;
    std::optional<std::string> SuccessStatus(const Fields&) const override { return std::nullopt; }
    std::string UserValue(const Fields& fields) const override { return fields[1]; }
};

}  // namespace ss
