/*
 * Pulls its text afresh from AdService in each OnFrame and hands the close press back to
 * AdService, so the panel holds no ad state of its own.
 */
#include "platform/sdk/mediation_debugger.h"

#include "platform/core/registry.h"
#include "platform/sdk/ad_service.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(MediationDebugger, Behaviour) {
    c.Field("lines", &MediationDebugger::lines);
    // The close button SdkOverlay builds finds this operation by its name.
    c.Operation("Close", &MediationDebugger::Close);
}

void MediationDebugger::Close() { AdService::HideMediationDebugger(); }

void MediationDebugger::Refresh() {
    if (!lines) return;
    std::string text = "Mediation debugger";
    for (const std::string& line : AdService::DescribeState()) text += "\n" + line;
    lines->SetText(text);
}

void MediationDebugger::OnFrame() { Refresh(); }

}  // namespace ss
