/*
 * Runs sprite animations, rising texts and particle bursts on a stepped clock and checks their
 * frames, sorting and lifetimes. WorldStepper drives the world's effects from the fixed update
 * inside each Step, while the sprite player advances only when a test calls FrameUpdate, mostly
 * through Frames. The later tests let an effect end, spawn another that gets the same node, and
 * check that nothing set on the first one shows on the second.
 */
#include "app/Game.h"
#include "battle/flow/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "engine/widgets/Canvas.h"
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
        // At 1000 frames a second, a step of 1/30 s is worth some 33 frames, far more than the
        // four of Hit. Sparks lives for 9 s, so it does not end by itself within a test.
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

    // Advances the scene and then the player, once per count, and notes the sprite shown after
    // each update. The sprite that PlayAnim itself sets is therefore not in the list.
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
    // Its initialiser reads body, so it must stay declared after it: members are built in the
    // order of declaration.
    GfxSpriteAnim player{body->Get<SpriteRenderer>()};
};

TEST_F(EffectTest, AnAnimationEntersEveryFrameOncePerPassHoweverFast)
{
    int triggers = 0;
    player.SetTriggerFunc([&] { ++triggers; });
    player.PlayAnim("Hit", true);
    // Though 33 frames are due per step, each update enters just the next one, so none is skipped.
    // The trigger's frame comes up twice in these seven updates.
    EXPECT_THAT(Frames(7), ElementsAre("down", "left", "right", "up", "down", "left", "right"));
    EXPECT_EQ(triggers, 2);

    player.PlayAnim("Hit", false);
    // Without the loop the player stops on the last frame, however many updates follow, and the
    // single pass adds one trigger to the two before.
    EXPECT_EQ(Frames(9).back(), "right");
    EXPECT_EQ(triggers, 3);
    EXPECT_FALSE(player.IsPlay());
    EXPECT_FLOAT_EQ(player.Percent(), 1);

    player.PlayAnim("Still", true);
    // Still has a single frame, so the request to loop is not taken up.
    EXPECT_FALSE(player.IsLoop());
}

TEST_F(EffectTest, FrameEffectsFollowTheFlipAndAreClearedByTheNextAnimation)
{
    player.PlayAnim("Hit", false);
    Frames(3);
    const Ref<Node> sparks = Node::FindInScene("Sparks(Clone)");
    ASSERT_TRUE(sparks);
    // The authored offset of 0.5 is mirrored by the flip of Hit. The effect's order of 5 puts it
    // below the body's 10.
    EXPECT_FLOAT_EQ(sparks->Position().x, -0.5f);
    EXPECT_EQ(sparks->Get<Renderer>()->SortingOrder(), 5);

    // Short carries the ClearEffects flag, and that removes the sparks long before their 9 s are
    // over. It shows its second sprite from the first step on, although each of its frames lasts a
    // second.
    player.ChangeAnim("Short");
    EXPECT_THAT(Frames(2), ElementsAre("gold", "gold"));
    EXPECT_FALSE(sparks);
}

TEST_F(EffectTest, WhatCannotBePlayedIsLoggedAndChangesNothing)
{
    const LogCapture log;
    // Three calls here cannot be carried out and log one line each: scaling before anything plays,
    // and the two that name an unknown animation. Short stays the current one.
    player.ScaleFPS(2);
    player.PlayAnim("Short", true);
    player.ChangeAnim("Nope");
    EXPECT_EQ(player.Name(), "Short");
    EXPECT_FALSE(player.PlayAnim("Nope", false));
    player.FrameUpdate();
    EXPECT_EQ(log.Count("GfxSpriteAnim."), 3);
    // Frames count from 0, so an animation of one frame has no frame 1 for its trigger to sit on.
    EXPECT_THROW(Resources::Instantiate("<GfxSpriteAnimGroup><Anim frames='Kit/up' trigger='1'/></GfxSpriteAnimGroup>"),
                 ContentError);
}

TEST_F(EffectTest, ATextRisesFadesLateIfAskedAndDies)
{
    const auto waiting = TextEffect::Spawn("12", {0, 0, 0}, 10, Color::White(), 2, true);
    const auto fading = TextEffect::Spawn("34", {0, 0, 0}, 10, Color::White(), 2, false);
    const auto orphan = TextEffect::Spawn("56", {0, 0, 0}, 10, Color::White(), 2, false);
    orphan->SetAuto();
    // Takes the node away under a live effect, which must then end by itself and not touch the
    // missing node.
    orphan->Transform()->Destroy();

    Run(0.6);
    EXPECT_TRUE(orphan->IsDead());
    EXPECT_NEAR(waiting->Pos().y, 6, 0.5);
    // At 0.6 s the text that fades late is still opaque, while the other has already lost about
    // 0.4 of its alpha.
    EXPECT_EQ(waiting->Transform()->GetInChildren<Text>()->GetColor().a, 1);
    EXPECT_NEAR(fading->Transform()->GetInChildren<Text>()->GetColor().a, 0.6, 0.04);
    Run(1);
    // Ended texts must leave the canvas, even though their nodes can come back for later texts.
    EXPECT_EQ(ui.WorldCanvasT()->ChildCount(), 0);
}

/// The corners of everything drawn, in drawing order.
std::vector<std::tuple<Vec2, std::array<std::uint8_t, 4>, Vec2>> Drawn(Window& window)
{
    std::vector<std::tuple<Vec2, std::array<std::uint8_t, 4>, Vec2>> corners;
    // Positions show place, size and turn, colours the paint, and texture coordinates the glyphs,
    // so two equal lists mean the same picture.
    for (const DrawList::Batch& batch : window.BuildDrawList().Batches()) {
        for (const DrawList::Vertex& vertex : batch.vertices)
            corners.emplace_back(vertex.position, vertex.color, vertex.uv);
    }
    return corners;
}

TEST_F(EffectTest, AFigureOnTheCopyOfAnEndedOneShowsItsOwnWordsColourAndPlace)
{
    Window window{"", Window::Kind::Windowless};
    Resources::Instantiate(R"(<Camera pos="0 0 -40"/>)");
    Step();
    // Each figure is drawn after one frame and ended in the next 59, so that all meet the fixed steps alike.
    constexpr double kToTheEnd = 59 * kFrame;
    const auto figure = [](Vec3 pos) { return TextEffect::Spawn("12", pos, 10, Color::White(), 2, true); };
    const auto first = figure({1, 2, 0});
    // A plain pointer serves to recognise the node later, as an effect lets go of its Transform
    // when it ends.
    const Node* copy = first->Transform().Get();
    const int authoredOrder = copy->Get<Canvas>()->SortingOrder();
    Step();
    const auto fresh = Drawn(window);
    ASSERT_FALSE(fresh.empty());
    Run(kToTheEnd);

    // A golden figure elsewhere, larger, turned and on top, takes the same copy.
    constexpr Color kGold = Color::FromBytes(249, 178, 25);
    const auto crit = TextEffect::Spawn("345", {-3, -1, 0}, 15, Color::Red(), kGold, kGold, kGold, kGold, 3, false);
    ASSERT_EQ(crit->Transform().Get(), copy);
    crit->StayOnTop(true);
    crit->SetRot(30);
    Step();
    // Proves that the comparison reacts to a different figure; without it the equality at the end
    // would say little.
    EXPECT_NE(Drawn(window), fresh);
    Run(kToTheEnd);
    EXPECT_FALSE(crit->Transform());

    const auto again = figure({1, 2, 0});
    ASSERT_EQ(again->Transform().Get(), copy);
    EXPECT_EQ(copy->Get<Canvas>()->SortingOrder(), authoredOrder);
    Step();
    // Equal corner for corner: text, colours, size, rotation and sorting of the golden figure have
    // all been undone.
    EXPECT_EQ(Drawn(window), fresh);
}

TEST_F(EffectTest, ABurstOnTheCopyOfAnEndedOneLoopsAndSortsAsAuthored)
{
    constexpr std::string_view kGlow = "Particle_BtnHalfRaxGlow";
    const auto systemsOf = [](const Effect& effect) { return effect.Transform()->GetAllInChildren<ParticleSystem>(); };
    const auto first = ParticleEffect::Spawn(std::string(kGlow), {});
    const Node* copy = first->Transform().Get();
    // Loop flags and orders are noted before the setters below change the burst, and are what the
    // second spawn must show again.
    std::vector<std::pair<bool, int>> authored;
    for (const auto& system : systemsOf(*first))
        authored.emplace_back(system->Loop(), system->SortingOrder());
    // If the first system did not loop, the comparison could not tell whether looping is restored
    // after the burst has ended.
    ASSERT_TRUE(authored.front().first);
    first->SetFlipped(true);
    first->SetSorting(77);
    first->SetScale(9);
    Run(6);
    ASSERT_TRUE(first->IsDead());

    const auto again = ParticleEffect::Spawn(std::string(kGlow), {});
    ASSERT_EQ(again->Transform().Get(), copy);
    EXPECT_FALSE(again->Flipped());
    // The template's own scale is expected, not the 9 set on the earlier burst.
    EXPECT_EQ(again->Scale(), Resources::Load<Node>("Effects/" + std::string(kGlow))->LocalScale().x);
    std::vector<std::pair<bool, int>> reused;
    for (const auto& system : systemsOf(*again)) {
        reused.emplace_back(system->Loop(), system->SortingOrder());
        EXPECT_TRUE(system->IsPlaying());
    }
    EXPECT_EQ(reused, authored);
}

TEST_F(EffectTest, ParticlesLoopOnlyWhileTheirDurationLasts)
{
    const Ref<Node> node = Resources::Instantiate("<Particles loop='true' rate='30' duration='0.2' life='0.2 0.2'/>");
    ParticleEffect::Spawn(node, {})->SetDuration(2);
    // The system's cycle is 0.2 s, so being alive at 1.9 s means that it loops. Looping stops at 2
    // s, the last particles live another 0.2 s, and by 2.7 s the node is gone with its effect.
    Run(1.9);
    EXPECT_TRUE(node);
    Run(0.8);
    EXPECT_FALSE(node);
}

} // namespace
