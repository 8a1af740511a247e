#pragma once
// Two small menu features. The invitation to the game's video channel shows until the player
// has followed the link once ("Youtube" = 1, written only when the browser really took the link;
// the address is the setting "community.channelUrl"). The contact panel swaps its input boxes for
// the "message sent" note when the player submits: with the message request m_Request set, the
// note shows once that request has succeeded, and the boxes come back when it failed.
// Main thread only.
#include "platform/core/behaviour.h"
#include "platform/core/weak_ref.h"

namespace ss {

class Object;
class mesaj_gonder;

class youtubeandulasin : public Behaviour {
 public:
    static constexpr const char* kKey = "Youtube";

    Object* youtube_panel = nullptr;
    Object* bize_ulasin_panel = nullptr;
    Object* kutular = nullptr;
    Object* mesajiniz_basarili = nullptr;
    mesaj_gonder* m_Request = nullptr;  // the contact message request, when the scene wires it

    void OnStart() override;
    void Youtube();
    void Bize_ulasin();
    void kapat();
    void Submit();

 private:
    // Members rather than routine arguments: GCC 12 can destroy a coroutine's by-value argument
    // twice, which a weak reference does not survive.
    Routine AwaitMessage();
    RoutineHandle waiting_;
    WeakRef<mesaj_gonder> awaited_;
    int finishedBefore_ = 0;
};

}  // namespace ss
