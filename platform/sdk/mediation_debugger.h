#pragma once
// The mediation debugger: a developer panel on the SDK overlay canvas listing the SDK state
// and each format's ad unit and state, refreshed every frame while it is open. Its button
// closes it. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Text;

class MediationDebugger : public Behaviour {
 public:
    Text* lines = nullptr;

    void Close();
    void Refresh();

    void OnFrame() override;
};

}  // namespace ss
