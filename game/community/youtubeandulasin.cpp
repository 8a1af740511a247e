/*
 * Opens and closes the channel and contact panels and reports how a contact message went. Submit()
 * does not send anything itself: it hides the boxes and starts AwaitMessage(), which watches the
 * linked mesaj_gonder.
 */
#include "game/community/youtubeandulasin.h"

#include "game/community/mesaj_gonder.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/core/show.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace ss {

SS_REGISTER(youtubeandulasin, Behaviour) {
    c.Field("youtube_panel", &youtubeandulasin::youtube_panel);
    c.Field("bize_ulasin_panel", &youtubeandulasin::bize_ulasin_panel);
    c.Field("kutular", &youtubeandulasin::kutular);
    c.Field("mesajiniz_basarili", &youtubeandulasin::mesajiniz_basarili);
    c.Field("m_Request", &youtubeandulasin::m_Request);
    c.Operation("Youtube", &youtubeandulasin::Youtube);
    c.Operation("Bize_ulasin", &youtubeandulasin::Bize_ulasin);
    c.Operation("kapat", &youtubeandulasin::kapat);
    c.Operation("Submit", &youtubeandulasin::Submit);
}

// The channel panel is shown at each start until Youtube() has stored 1, which it does only when
// the page opened.
void youtubeandulasin::OnStart() { Show(youtube_panel, Prefs::GetInt(kKey) != 1); }

void youtubeandulasin::Youtube() {
    Show(youtube_panel, false);
    const std::string url = Settings::GetString("community.channelUrl");
    if (Device::OpenURL(url))
        Prefs::SetInt(kKey, 1);
    else
        Log::Warn("youtubeandulasin: the channel page could not be opened");
}

void youtubeandulasin::Bize_ulasin() { Show(bize_ulasin_panel, true); }

void youtubeandulasin::kapat() { Show(bize_ulasin_panel, false); }

void youtubeandulasin::Submit() {
    Show(kutular, false);
    if (!m_Request) {
        Show(mesajiniz_basarili, true);
        return;
    }
    // A second Submit() replaces the earlier wait, so two routines never set the panels against
    // each other.
    if (waiting_) StopRoutine(waiting_);
    awaited_ = WeakRef<mesaj_gonder>(m_Request);
    // Taken before the wait as a baseline: if 2 requests had finished, the wait ends when the
    // count reaches 3.
    finishedBefore_ = m_Request->RequestsFinished();
    waiting_ = StartRoutine(AwaitMessage());
}

Routine youtubeandulasin::AwaitMessage() {
    co_await WaitUntil([this] {
        const mesaj_gonder* r = awaited_.Get();
        // A request object destroyed meanwhile also ends the wait; it then counts as not sent and
        // the boxes return.
        return !r || r->RequestsFinished() > finishedBefore_;
    });
    waiting_ = {};
    const mesaj_gonder* r = awaited_.Get();
    const bool sent = r && r->LastSucceeded();
    Show(mesajiniz_basarili, sent);
    Show(kutular, !sent);
}

}  // namespace ss
