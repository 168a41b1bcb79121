/*
 * Runs a started battle and checks what the world shows: damage figures, short-lived effects, the
 * camera's framing and its fades. Positions are compared only after the game has run long enough
 * for the camera to settle. Effects are held by weak pointers where the test asks whether the
 * world has let them go.
 */
#include "battle/flow/World.h"
#include "battle/flow/AnimEffect.h"
#include "battle/flow/GameCamera.h"
#include "engine/render/Camera.h"
#include "tests/play/BattleTest.h"
#include "ui/effects/TextEffect.h"

namespace {

using WorldTest = BattleTest;

TEST_F(WorldTest, DamageFiguresStackAndAnEffectWithoutATemplateJustDies)
{
    Start();
    // Effects left over from the start would push the new figures up and spoil the distances.
    World::self->ClearEffects();
    std::vector<std::shared_ptr<TextEffect>> texts;
    for (int i = 0; i < 3; ++i)
        texts.emplace_back(TextEffect::Spawn("1", Vec3(0), 0, Color::White(), 1, false))->SetAuto();
    // Each new figure lifts the older ones by 4, so the first of three stands 8 above the last.
    EXPECT_FLOAT_EQ(texts[0]->Pos().y - texts[2]->Pos().y, 8);
    EXPECT_FLOAT_EQ(texts[1]->Pos().y - texts[2]->Pos().y, 4);

    // A column of many climbs no higher than five: the older figures fade away at once and are pushed no further.
    for (int i = 0; i < 27; ++i)
        texts.emplace_back(TextEffect::Spawn("1", Vec3(0), 0, Color::White(), 1, true))->SetAuto();
    for (const auto& text : texts)
        EXPECT_LE(text->Pos().y, 16) << "the column climbs";
    game->Run(TextEffect::kFadeAwaySeconds + 0.1);
    // Of 30 figures the newest five are 25 to 29, so 24 is the last that has to fade.
    EXPECT_TRUE(texts[0]->IsDead() && texts[24]->IsDead());
    EXPECT_FALSE(texts.back()->IsDead());

    const LogCapture log;
    const std::weak_ptr<Effect> particles = Effect::Spawn(Effect::kType::Build, Vec3(1));
    const std::weak_ptr<Effect> animation = Effect::Spawn(Effect::kType::BuildingPlaced, Vec3(1));
    EXPECT_EQ(log.Count("No template at"), 2);
    World::self->FixedUpdate();
    EXPECT_TRUE(particles.expired() && animation.expired());
}

TEST_F(WorldTest, TheCameraSettlesWhereTheFieldIsLaidOutForAndFadesBothWays)
{
    Start();
    game->Run(5);
    const auto expectAt = [&](const Ref<Node>& node, Vec2 pixel) {
        EXPECT_LT(glm::length(game->PointOf(*node) - pixel), 4) << node->Path();
    };
    expectAt(World::self->GetEnemySpawnT(), {360, 768});
    expectAt(World::self->GetTeamSpawnT(0, 0), {72, 992});

    // The top of a column of five damage figures, as it fades.
    const Ref<Node> lastFigure = Node::Create("Figure", World::self->GetEnemySpawnT());
    // The 4 * 4 is the climb of a five-figure column, the same 16 that limits it in the test
    // above.
    lastFigure->SetLocalPosition({0, 30 + 4 * 4 + 10, 0});
    EXPECT_GT(game->PointOf(*lastFigure).y, 225) << "the health bar ends above this";

    const Ref<ScreenOverlay> overlay = World::self->CameraObj()->Get<ScreenOverlay>();
    GameCamera::self->FadeOut();
    // The fade in is asked for while the screen has yet to darken. After 0.2 seconds the overlay
    // is near full, and by 0.5 both fades are over.
    GameCamera::self->FadeIn(0.4f);
    game->Run(0.2);
    EXPECT_NEAR(overlay->intensity, 1, 0.2);
    game->Run(0.3);
    EXPECT_FALSE(GameCamera::self->IsFading() || overlay->IsEnabled());
}

} // namespace
