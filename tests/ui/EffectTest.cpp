#include "app/Game.h"
#include "battle/flow/World.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/ui/UIFixture.h"
#include "ui/GfxSpriteAnim.h"
#include "ui/effects/ParticleEffect.h"
#include "ui/effects/TextEffect.h"

namespace {

using testing::ElementsAre;

/// Steps the world's effects as the game's root object does.
class WorldStepper : public Component {
protected:
    void OnFixedUpdate() override { World::self->FixedUpdate(); }
};

class EffectTest : public UIFixture {
protected:
    EffectTest()
    {
        // The world asks the root object whether the battle is frozen; on a hidden node that starts nothing.
        Game::self = Resources::Instantiate("<Game active='false'/>")->Get<Game>();
        world.Init(0);
        body->Add<WorldStepper>();
        player.SetAnimGroup(Resources::Instantiate(R"(
            <GfxSpriteAnimGroup>
              <Anim name="Hit" fps="1000" frames="Kit/up Kit/down Kit/left Kit/right" trigger="2" flip="1">
                <Effect frame="2" template="Sparks" offset="0.5 0 0.05"/>
              </Anim>
              <Anim name="Short" fps="1" frames="Kit/gem Kit/gold" flags="ClearEffects"/>
              <Anim name="Still" frames="Kit/star"/>
              <Particles name="Sparks" burst="1" life="9 9"/>
            </GfxSpriteAnimGroup>)"));
    }

    std::vector<std::string> Frames(int count)
    {
        std::vector<std::string> shown;
        for (; count > 0; --count) {
            Step();
            player.FrameUpdate();
            shown.push_back(body->Get<SpriteRenderer>()->GetSprite()->Name());
        }
        return shown;
    }

    World world;
    Ref<Node> body = Resources::Instantiate("<Sprite order='10'/>");
    GfxSpriteAnim player{body->Get<SpriteRenderer>()};
};

TEST_F(EffectTest, AnAnimationEntersEveryFrameOncePerPassHoweverFast)
{
    int triggers = 0;
    player.SetTriggerFunc([&] { ++triggers; });
    player.PlayAnim("Hit", true);
    EXPECT_THAT(Frames(7), ElementsAre("down", "left", "right", "up", "down", "left", "right"));
    EXPECT_EQ(triggers, 2);

    player.PlayAnim("Hit", false);
    EXPECT_EQ(Frames(9).back(), "right");
    EXPECT_EQ(triggers, 3);
    EXPECT_FALSE(player.IsPlay());
    EXPECT_FLOAT_EQ(player.Percent(), 1);

    player.PlayAnim("Still", true);
    EXPECT_FALSE(player.IsLoop());
}

TEST_F(EffectTest, FrameEffectsFollowTheFlipAndAreClearedByTheNextAnimation)
{
    player.PlayAnim("Hit", false);
    Frames(3);
    const Ref<Node> sparks = Node::FindInScene("Sparks(Clone)");
    ASSERT_TRUE(sparks);
    EXPECT_FLOAT_EQ(sparks->Position().x, -0.5f);
    EXPECT_EQ(sparks->Get<Renderer>()->SortingOrder(), 5);

    player.ChangeAnim("Short");
    EXPECT_THAT(Frames(2), ElementsAre("gold", "gold"));
    EXPECT_FALSE(sparks);
}

TEST_F(EffectTest, WhatCannotBePlayedIsLoggedAndChangesNothing)
{
    const LogCapture log;
    player.ScaleFPS(2);
    player.PlayAnim("Short", true);
    player.ChangeAnim("Nope");
    EXPECT_EQ(player.Name(), "Short");
    EXPECT_FALSE(player.PlayAnim("Nope", false));
    player.FrameUpdate();
    EXPECT_EQ(log.Count("GfxSpriteAnim."), 3);
    EXPECT_THROW(Resources::Instantiate("<GfxSpriteAnimGroup><Anim frames='Kit/up' trigger='1'/></GfxSpriteAnimGroup>"),
                 ContentError);
}

TEST_F(EffectTest, ATextRisesFadesLateIfAskedAndDies)
{
    const auto waiting = TextEffect::Spawn("12", {0, 0, 0}, 10, Color::White(), 2, true);
    const auto fading = TextEffect::Spawn("34", {0, 0, 0}, 10, Color::White(), 2, false);
    const auto orphan = TextEffect::Spawn("56", {0, 0, 0}, 10, Color::White(), 2, false);
    orphan->SetAuto();
    orphan->Transform()->Destroy();

    Run(0.6);
    EXPECT_TRUE(orphan->IsDead());
    EXPECT_NEAR(waiting->Pos().y, 6, 0.5);
    EXPECT_EQ(waiting->Transform()->GetInChildren<Text>()->GetColor().a, 1);
    EXPECT_NEAR(fading->Transform()->GetInChildren<Text>()->GetColor().a, 0.6, 0.04);
    Run(1);
    EXPECT_EQ(ui.WorldCanvasT()->ChildCount(), 0);
}

TEST_F(EffectTest, ParticlesLoopOnlyWhileTheirDurationLasts)
{
    const Ref<Node> node = Resources::Instantiate("<Particles loop='true' rate='30' duration='0.2' life='0.2 0.2'/>");
    ParticleEffect::Spawn(node, {})->SetDuration(2);
    Run(1.9);
    EXPECT_TRUE(node);
    Run(0.8);
    EXPECT_FALSE(node);
}

} // namespace
