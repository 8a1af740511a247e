#pragma once
// The small test figure of tests/fixtures/ragdoll/prefabs: hips with a spine, two legs, two arms
// and a head on configurable joints, a pose template for every named status, and a trampoline
// box whose top lies at y = -0.5 (the figure's hips rest at about height 0).
//
// The hips are turned so their own z (the flip axis) is world x, so a hips rotation of
// Euler(0, 90, a) is an upright figure turned by a about the flip axis; its plane angle is
// 180 - a and its world Euler z is a.
#include <fstream>
#include <sstream>
#include <string>

#include "platform/math/quat.h"

namespace ss::test {

inline std::string ReadRagdollFixture(const std::string& name) {
    std::ifstream in(std::string(SS_SOURCE_DIR "/tests/fixtures/ragdoll/prefabs/") + name + ".json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scene document with the fixture's prefabs ("Ragdoll", "Trampoline") inline; `objects` is
// the body of the objects list, e.g. {"prefab": "Ragdoll"}, {"prefab": "Trampoline"}.
inline std::string RagdollScene(const std::string& objects, const std::string& executionOrder = "") {
    std::string doc = "{";
    if (!executionOrder.empty()) doc += R"("executionOrder": [)" + executionOrder + "],";
    doc += R"("prefabs": {"Ragdoll": )" + ReadRagdollFixture("Ragdoll") +
           R"(, "Trampoline": )" + ReadRagdollFixture("Trampoline") + R"(}, "objects": [)" + objects + "]}";
    return doc;
}

// The hips orientation of the figure turned by `degrees` about its flip axis.
inline Quat Turned(float degrees) { return Quat::Euler(0, 90, degrees); }

}  // namespace ss::test
