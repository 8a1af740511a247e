#pragma once
// Sends the contact form: mesajj_gonder() takes the mail and subject boxes and the stored id and
// posts them one second later; Login() posts at once. A success stores the answer's number under
// "myid". The contact panel (youtubeandulasin) watches RequestsFinished()/LastSucceeded() to show
// its note only once the message really went.
#include <string>

#include "game/community/RequestScript.h"
#include "game/community/bl_mesaj_gonder.h"

namespace ss {

class InputField;
class Object;

class mesaj_gonder : public RequestScript<bl_mesaj_gonder> {
 public:
    static constexpr float kDelay = 1;  // game seconds from the button to the request

    std::string m_Mail;
    std::string m_Subject;
    std::string myids;
    int myid = 4;
    int versiyon = 0;
    InputField* mail = nullptr;
    InputField* subje = nullptr;
    Object* panel_multi = nullptr;

    void Login() { StartRequest(); }
    void mesajj_gonder();
    Routine bekle();

 protected:
    void OnCreate() override;
    Shape GetShape() const override { return {.guarded = true, .keeps = true}; }
    Form BuildForm() const override { return {{"mail", m_Mail}, {"subject", m_Subject}, {"myid", myids}}; }
    void AfterSplit() override;
    void OnSuccess(const Fields& fields) override;
    std::optional<std::string> SuccessStatus(const Fields&) const override { return "1"; }
    std::string UserValue(const Fields&) const override { return m_Mail; }
};

}  // namespace ss
