/*
 * Slides two sub-panels against each other, showing one as the other hides. Either animation
 * player may be null.
 */
#include "game/community/StatusPanel.h"

#include "platform/ui/animation_player.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER_ABSTRACT(StatusPanel, Behaviour) {
    c.Field("Description", &StatusPanel::Description);
    c.Field("BlackScreen", &StatusPanel::BlackScreen);
    c.Operation("ShowLogin", &StatusPanel::ShowLogin);
    c.Operation("ShowRegister", &StatusPanel::ShowRegister);
}

void StatusPanel::ShowLogin() {
    if (LoginAnim) LoginAnim->Play("Login_Show");
    if (RegisterAnim) RegisterAnim->Play("Register_Hide");
    // Clears the text shared by the class, which belongs to the panel created last and so perhaps
    // not to this one.
    ClassUpdateDescription("");
}

void StatusPanel::ShowRegister() {
    if (LoginAnim) LoginAnim->Play("Login_Hide");
    if (RegisterAnim) RegisterAnim->Play("Register_Show");
    ClassUpdateDescription("");
}

}  // namespace ss
