/*
 * Shows a stored tap count as text and fills a bar repeatedly from game time.
 */
#include "game/flow/DemoBoard.h"

#include <cmath>

#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace ss {

namespace {
constexpr const char* kTapsKey = "DemoTaps";
}

SS_REGISTER(DemoBoard, Behaviour) {
    c.Field("m_TapText", &DemoBoard::m_TapText);
    c.Field("m_Bar", &DemoBoard::m_Bar);
    c.Field("m_BarSeconds", &DemoBoard::m_BarSeconds);
    c.Operation("Tap", &DemoBoard::Tap);
}

void DemoBoard::OnStart() { ShowTaps(); }

void DemoBoard::OnFrame() {
    // The zero check also guards the division: with 4 s per bar, game time 10 leaves 2, a fill of
    // 0.5.
    if (m_Bar && m_BarSeconds > 0)
        m_Bar->SetFillAmount(static_cast<float>(std::fmod(Time::GameTime(), m_BarSeconds) / m_BarSeconds));
}

void DemoBoard::Tap() {
    // Saturates at the integer limit instead of overflowing.
    Prefs::SetInt(kTapsKey, SaturatingAdd(Prefs::GetInt(kTapsKey), 1));
    ShowTaps();
}

void DemoBoard::ShowTaps() {
    if (m_TapText) m_TapText->text = "TAPS " + std::to_string(Prefs::GetInt(kTapsKey));
}

}  // namespace ss
