// The game's trampoline in the physics world: a body dropped onto it starts a landing, the
// spring goes solid and carries it, and the take-off releases it with the spring's kick.
#include <gtest/gtest.h>

#include "TowerTestWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ProjectSettings.h"
#include "player/JumpCollider.h"
#include "tower/TrampolineMesh.h"

using namespace zel;

TEST(TrampolineLanding, APlayerDroppedOnTheTrampolineRestsOnTheSpringUntilTakeOff) {
    test::TowerTestWorld w;
    std::string error;
    ASSERT_TRUE(ProjectSettings::LoadFile(w.app.world().ContentPath("project.json"),
                                          w.app.world().settings(), error))
        << error;
    // The character: a body with its feet at the root, tagged as the player's colliders are.
    GameObject* go = w.app.Create("Player");
    go->tag = "Player";
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.6f;
    capsule->center = {0, 0.8f, 0};
    auto* body = go->AddComponent<Rigidbody>();
    Player* player = go->AddComponent<Player>();
    player->rb = body;
    w.level->currentPlayer = player;
    Tower* tower = w.BuildTower("[[10, 180]]");
    Trampoline* t = tower->trampolines[0].get();
    TrampolineMesh* mesh = t->trampolineMesh.get();
    Rigidbody* spring = mesh->springRigidbody.get();
    const float cloth = t->body->transform().position().y;
    const int voidLayer = w.app.world().settings().LayerIndex("Void");

    // The player starts a unit above the cloth and drops.
    w.app.Step(0.02f);
    EXPECT_NEAR(go->transform().position().y, cloth + 1, 0.05f);
    for (int i = 0; i < 60 && !player->isJumping; ++i) w.app.Step(0.02f);
    ASSERT_TRUE(player->isJumping) << "the jump trigger started a landing";
    EXPECT_EQ(player->currentTrampoline, t);
    EXPECT_EQ(player->jumpComboCount, 1);
    EXPECT_EQ(mesh->springCollider->gameObject().layer(), 0) << "the spring is solid";
    EXPECT_FALSE(mesh->jumpCollider->gameObject().activeSelf());

    // Carried: pressed into the spring, not through it, and coming to rest.
    float lowest = go->transform().position().y;
    float maxWeight = 0;
    for (int i = 0; i < 60; ++i) {
        w.app.Step(0.02f);
        lowest = std::min(lowest, go->transform().position().y);
        maxWeight =
            std::max(maxWeight, mesh->trampolineSkinnedMeshRenderer->GetBlendShapeWeight(0));
    }
    EXPECT_LT(lowest, cloth - 0.05f) << "the spring gave way";
    EXPECT_GT(lowest, cloth - 0.5f) << "and held";
    EXPECT_GT(maxWeight, 60.0f) << "the cloth dipped";
    EXPECT_LT(std::abs(body->velocity().y), 0.3f);
    EXPECT_GT(spring->transform().localPosition().y, mesh->initialY - TrampolineMesh::kC2);

    // Take-off: the player's jump routine sets its velocity and releases the kicked spring.
    player->StartJumpIE();
    w.app.Step(0.02f);
    EXPECT_EQ(mesh->springCollider->gameObject().layer(), voidLayer);
    EXPECT_TRUE(mesh->jumpCollider->gameObject().activeSelf());
    EXPECT_GT(spring->velocity().y, 0.0f) << "kicked up";
    EXPECT_GT(body->velocity().y, 7.0f);
    w.app.RunFor(0.3f, 0.02f);
    EXPECT_FALSE(player->isJumping);
    EXPECT_GT(go->transform().position().y, cloth + 1.5f);
}
