#include <gtest/gtest.h>
#include <cstdio>
#include "game/GameManager.h"
#include "platform/core/world.h"
#include "platform/core/object.h"
#include "platform/physics/rigid_body.h"
#include "ragdoll/RagdollController.h"
#include "support/test_world.h"
#include "ragdoll_fixture.h"
namespace ss::test {
TEST(Scratch, Drop) {
    TestWorld t;
    Prefs::SetInt("level", 2);
    t.world.LoadSceneJson(RagdollScene(R"({"name":"Flow","components":[{"type":"GameManager"}]},{"prefab":"Ragdoll"},{"prefab":"Trampoline"})"));
    auto* rc = t.world.Find("Figure")->GetComponent<RagdollController>();
    RigidBody* h = rc->m_Hips;
    for (int i = 0; i < 600; ++i) {
        t.world.Frame(1.0/60);
        if (i % 5 == 0) printf("%d y=%.3f vy=%.3f ez=%.1f st=%s F=%.3f\n", i, h->Position().y, h->Velocity().y, h->Rotation().EulerAngles().z, StatusName(rc->m_Status).c_str(), rc->m_Force);
    }
}
}
namespace ss::test {
TEST(Scratch, Spin) {
    TestWorld t;
    Prefs::SetInt("level", 2);
    t.world.LoadSceneJson(RagdollScene(R"({"name":"Flow","components":[{"type":"GameManager"}]},{"prefab":"Ragdoll"},{"prefab":"Trampoline"})"));
    auto* rc = t.world.Find("Figure")->GetComponent<RagdollController>();
    RigidBody* h = rc->m_Hips;
    t.world.Frame(0.02);
    h->SetRotation(Turned(180));
    {const Vec3 spin{6.0f, 0, 0}, centre = h->Position();
        for (RigidBody* b : t.world.Find("Figure")->GetComponentsInChildren<RigidBody>()) {
            b->SetAngularVelocity(spin);
            b->SetVelocity(Cross(spin, b->Position() - centre));
        }}
    printf("start ez=%f prev\n", h->Rotation().EulerAngles().z);
    rc->Turn(true);
    printf("prev=%f\n", rc->previousAngle);
    t.world.Frame(0.02);
    auto e=h->Rotation().EulerAngles(); printf("euler %f %f %f\n", e.x,e.y,e.z); printf("after ez=%f w=%f %f %f\n", h->Rotation().EulerAngles().z, h->AngularVelocity().x, h->AngularVelocity().y, h->AngularVelocity().z);
}
}
