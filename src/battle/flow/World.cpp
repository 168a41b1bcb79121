/*
 * Keeps one persistent node tree for the battlefield and moves the contents of each loaded scene
 * into it. LoadScene drops the spawn points and notes the scene's name; FrameUpdate loads it once
 * the camera has faded out. SceneLoaded then adopts background and spawn points and sets flags, on
 * which later frame updates unload the old scenes and fade in when the enemy is ready. Units and
 * effects are stepped from here too. Init has to run before the scene and update methods, which
 * use the nodes and the unit manager it sets up.
 */
#include "battle/flow/World.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/GameCamera.h"
#include "battle/flow/Level.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Enemy.h"
#include "battle/units/UnitMan.h"
#include "content/FileMan.h"
#include "engine/scene/Scenes.h"
#include "ui/effects/TextEffect.h"

namespace {

constexpr float kSceneFadeTime = 0.5f;
// Upper bound for the search in TakeOver, which otherwise ends at the first team number the scene
// lacks.
constexpr int kLastSceneTeam = 98;
constexpr float kTextSpacing = 4;
/// Damage figures stacked over the enemy at most. Each second one rises by some 10, so the column of five stays under
/// the health bar, and the oldest goes when another comes.
constexpr std::size_t kMostStacked = 5;

bool IsGameStarting()
{
    return Game::self->State() == Game::kState::GameInit;
}

Enemy* Opponent()
{
    return Level::self ? Level::self->EnemyUnit() : nullptr;
}

// Collects the matches before returning, so callers can destroy or move roots while they walk the
// result.
std::vector<Ref<Node>> RootsNamed(std::string_view name)
{
    std::vector<Ref<Node>> roots;
    for (const auto& root : Node::Roots()) {
        if (root->Name() == name)
            roots.emplace_back(root.get());
    }
    return roots;
}

void DestroyIfAny(const Ref<Node>& node)
{
    if (node)
        node->Destroy();
}

// Markers that a scene may carry for its author; they do nothing.
class Zone : public Component {};
class WorldViewer : public Component {};
REGISTER_COMPONENT(Zone);
REGISTER_COMPONENT(WorldViewer);

} // namespace

World::World()
{
    self = this;
}

// Defined here because destroying mUnitMan needs the complete UnitMan type.
World::~World() = default;

void World::Init(int worldIndex)
{
    Clear();
    // A root named "World" that already exists is reused, along with its "Units" child; nodes are
    // created only where they are missing.
    const auto roots = RootsNamed("World");
    mT = roots.empty() ? Node::Create("World") : roots.front();
    // Keeps the root alive when scenes are unloaded, together with all that is moved beneath it.
    mT->MakePersistent();
    mUnitsT = mT->TryFind("Units");
    if (!mUnitsT)
        mUnitsT = Node::Create("Units", mT);
    mUnitMan = std::make_unique<UnitMan>(mUnitsT);
    LOG_INFO(Level, "World index: {0}\n", worldIndex);
}

void World::Clear()
{
    ClearEffects();
    if (mUnitMan)
        mUnitMan->Clear();
}

void World::ClearEffects()
{
    // The list is emptied before the first effect dies, so an effect added meanwhile does not
    // disturb the loop.
    for (const auto& effect : std::exchange(mEffects, {}))
        effect->Die();
}

void World::Destruct()
{
    Clear();
    if (mUnitMan)
        mUnitMan->Destruct();
    mUnitMan.reset();
    // With whatever units were still standing, which the next world would otherwise find under its root.
    DestroyIfAny(mT);
    self = nullptr;
}

// At game start the scene is requested at once. Later the name is only stored, and FrameUpdate
// requests the scene after the fade. The spawn points go immediately in both cases, which makes
// Player::_LoadHero wait for the new ones.
void World::LoadScene(const std::string& name)
{
    DestroySpawnTs();
    if (IsGameStarting())
        FileMan::self->LoadScene(name, false);
    else
        mLoadSceneName = name;
    if (GameCamera::self)
        GameCamera::self->FadeOut(kSceneFadeTime);
    PlayerMan::self->mLoadingScene = true;
    mIsSceneLoaded = false;
}

void World::DestroySpawnTs()
{
    DestroyIfAny(GetEnemySpawnT());
    for (int team = 0; team < PlayerMan::kTeamMax; ++team) {
        // The team nodes themselves stay and lose only their children, the slots. Node names count
        // from 1, so team 0 is "Team1".
        if (const Ref<Node> slots = mUnitsT->TryFind(Format("Team{0}", team + 1)))
            slots->DestroyChildren();
    }
}

void World::SceneLoaded()
{
    LOG_INFO(Level, "Scene Loaded: {0}\n", Scenes::ActiveName());
    // The old background goes before TakeOver brings the new one, so the root never holds two
    // nodes named "BG".
    DestroyIfAny(mT->TryFind("BG"));
    for (const Ref<Node>& sceneWorld : RootsNamed("World")) {
        // The persistent root has the same name as the scene's and must not be taken over, as
        // TakeOver destroys what it is given.
        if (sceneWorld != mT)
            TakeOver(*sceneWorld);
    }
    for (const Ref<Node>& camera : RootsNamed("Camera"))
        mCameraObj = camera;

    if (Enemy* enemy = Opponent())
        enemy->ResetPos();
    // The scene of the game's start replaces no other, so there is nothing to unload and no fade
    // to undo.
    if (!IsGameStarting()) {
        mIsSceneNeedClean = true;
        mIsFadeinNeeded = true;
    }
    mIsSceneLoaded = true;
    mSceneLoaded.Raise();
    // A listener serves for one scene only and has to subscribe again for the next.
    mSceneLoaded.Clear();
}

// Moves out the background and the spawn points; whatever else the scene has under its root is
// destroyed with it.
void World::TakeOver(Node& sceneWorld)
{
    if (const Ref<Node> background = sceneWorld.TryFind("BG"))
        background->SetParent(mT);
    if (const Ref<Node> sceneUnits = sceneWorld.TryFind("Units")) {
        TakeSpawnPoint(*sceneUnits, "Enemy");
        int team = 1;
        // Stops at the first gap: with Team1, Team2 and Team4 in the scene, Team4 is not taken.
        while (team <= kLastSceneTeam && TakeSpawnPoint(*sceneUnits, Format("Team{0}", team)))
            ++team;
    }
    sceneWorld.Destroy();
}

bool World::TakeSpawnPoint(Node& sceneUnits, const std::string& name)
{
    const Ref<Node> fresh = sceneUnits.TryFind(name);
    if (!fresh)
        return false;
    // Removed before the new node moves in, so that a search by name cannot hit the old one. When
    // the scene has no such node, the old one is kept.
    DestroyIfAny(mUnitsT->TryFind(name));
    fresh->SetParent(mUnitsT);
    return true;
}

Ref<Node> World::GetEnemySpawnT() const
{
    return mUnitsT ? mUnitsT->TryFind("Enemy") : nullptr;
}

Ref<Node> World::GetTeamSpawnT(int team, int index) const
{
    // Both indices count from 0 and the node names from 1: team 0, index 2 is "Team1/3".
    return mUnitsT ? mUnitsT->TryFind(Format("Team{0}/{1}", team + 1, index + 1)) : nullptr;
}

void World::FrameUpdate()
{
    // On a game server nobody steps the camera, so its fade would never end.
    const bool isFading = ShowsBattle() && GameCamera::self && GameCamera::self->IsFading();
    if (mLoadSceneName && !isFading) {
        // Shots in flight are removed first, so none carries on into the next scene.
        mUnitMan->Kill(Unit::kType::Shot);
        mUnitMan->Kill(Unit::kType::EnemyShot);
        // Taking the name out of the member makes sure that the load is requested only once.
        FileMan::self->LoadScene(*std::exchange(mLoadSceneName, std::nullopt), false);
    }
    // The picture stays dark until the enemy has loaded, so that it does not pop up in a visible
    // scene.
    if (mIsFadeinNeeded && Opponent() && Opponent()->IsLoaded()) {
        mIsFadeinNeeded = false;
        if (GameCamera::self)
            GameCamera::self->FadeIn(kSceneFadeTime);
    }
    if (mIsSceneNeedClean)
        _CleanScenes();
    mUnitMan->FrameUpdate();
}

void World::OnGUI()
{
    if (mUnitMan)
        mUnitMan->OnGUI();
}

void World::_CleanScenes()
{
    mIsSceneNeedClean = false;
    for (const std::string& name : Scenes::LoadedNames()) {
        if (name == Scenes::ActiveName())
            continue;
        Log::Info(Format("UnloadScene {0} {1}\n", name, true));
        Scenes::Unload(name);
    }
}

void World::FixedUpdate()
{
    // A frozen or suspended game holds the units still, but the effects below go on.
    if (!Game::self->Frozen() && !(Level::self && Level::self->GameplaySuspended()))
        mUnitMan->FixedUpdate();

    // By index, because a step may spawn further effects.
    for (std::size_t i = 0; i < mEffects.size();) {
        // A copy of the pointer, because the step may make mEffects grow and move its elements,
        // and the effect must outlive its removal from the list.
        const std::shared_ptr<Effect> effect = mEffects[i];
        effect->FixedUpdate();
        if (effect->IsDead()) {
            // The next effect slides into position i, so the index moves on only when nothing was
            // removed.
            std::erase(mEffects, effect);
            effect->Die();
        } else {
            ++i;
        }
    }
}

void World::AddEffect(std::shared_ptr<Effect> effect)
{
    mEffects.push_back(std::move(effect));
}

// The list runs from the oldest figure to the newest. A sixth one makes the oldest fade away and
// leave.
void World::AddAutoAttackEffect(TextEffect* effect)
{
    // Figures that no longer exist must go first: they would count towards the limit, and the
    // loops below dereference each entry.
    std::erase(mAutoAttackEffects, nullptr);
    mAutoAttackEffects.emplace_back(effect);
    if (mAutoAttackEffects.size() > kMostStacked) {
        const auto leaving = mAutoAttackEffects.begin() + (mAutoAttackEffects.size() - kMostStacked);
        for (auto figure = mAutoAttackEffects.begin(); figure != leaving; ++figure)
            (*figure)->FadeAway();
        mAutoAttackEffects.erase(mAutoAttackEffects.begin(), leaving);
    }
    // Goes from the newest to the oldest, so a push carries on up the column. With heights 14.5,
    // 11 and 10, oldest first and unrotated, 11 is less than 10 + 4 and becomes 15; then 14.5 is
    // less than 19 and becomes 18.5. A figure rises by one spacing per call, not to an exact
    // distance.
    for (std::size_t i = mAutoAttackEffects.size() - 1; i > 0; --i) {
        const Effect& newer = *mAutoAttackEffects[i];
        Effect& older = *mAutoAttackEffects[i - 1];
        if (older.Transform() && older.Pos().y < newer.Pos().y + kTextSpacing)
            older.SetPos(older.Pos() + older.Transform()->LocalRotation() * Vec3(0, kTextSpacing, 0));
    }
}

void World::RemoveAutoAttackEffect(TextEffect* effect)
{
    std::erase(mAutoAttackEffects, Ref<TextEffect>(effect));
}
