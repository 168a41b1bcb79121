// How an enemy gets its content and builds itself from it.

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/World.h"
#include "battle/units/Ability.h"
#include "battle/units/BossManager.h"
#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "battle/units/GruntManager.h"
#include "battle/units/IndicatorSystem.h"
#include "battle/units/UnitFSMOwner.h"
#include "battle/units/UnitMan.h"
#include "battle/units/Weapon.h"
#include "content/FileMan.h"
#include "content/design/BossValues.h"
#include "engine/render/SpriteRenderer.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/NetEnemy.h"
#include "multiplayer/NetMan.h"
#include "ui/Gfx.h"
#include "ui/GfxSpriteAnim.h"

namespace {

constexpr double kLeastHealth = 10;
constexpr double kMatchHealthScale = 5;
constexpr double kBossGoldScale = 1.5;
constexpr double kBonusGruntGoldScale = 10;
constexpr float kDefaultScale = 4;

/// Puts an assembled enemy on the world's spawn point; false while the world has none. A step of the tutorial may ask
/// for the enemy to stay where it is, once.
bool PlaceAtSpawn(Node& enemyT)
{
    const Ref<Node> spawnT = World::self ? World::self->GetEnemySpawnTOrNull() : nullptr;
    if (!spawnT)
        return false;
    if (!TutorialManager::self->IgnoreSpawnOperation()) {
        enemyT.SetParent(spawnT->Parent(), Keep::Local);
        enemyT.SetPosition(spawnT->Position());
    }
    TutorialManager::self->SetIgnoreSpawnOperation(false);
    return true;
}

} // namespace

/// Puts an assembled enemy on its spawn point, as soon as the world has one.
class Enemy::SpawnOperation : public Operation {
public:
    explicit SpawnOperation(Ref<Node> enemyT) : mEnemyT(std::move(enemyT)) {}

    void Execute() override { mIsDone = !mEnemyT || PlaceAtSpawn(*mEnemyT); }
    void Update(float /*deltaTime*/) override { mIsDone = mIsDone || !mEnemyT || PlaceAtSpawn(*mEnemyT); }

private:
    Ref<Node> mEnemyT;
};

Enemy::Enemy() : AbilityUnit(nullptr, kType::Enemy) {}

Enemy::~Enemy() = default;

void Enemy::Init(Node& objT, NetEnemy& netEnemy)
{
    mId = netEnemy.DBId();
    mIsBoss = netEnemy.IsBoss();
    mDataName = Format("{0}{1}", mIsBoss ? "Boss" : "Grunt", mId);
    mNetEnemy = &netEnemy;
    SetT(&objT);
    mUIT = mT;
    mContent = UnitContent::OfEnemy(mDataName);
    LoadContent();

    UnitMan::self->Add(shared_from_this());
    UnitMan::self->SetUnitId(*this, netEnemy.SpawnUnitId());
    if (Field::IsMultiplayer() && !Field::IsServer())
        UpdateFacing();
}

void Enemy::InitSameEnemy()
{
    if (mContent.IsPackaged() || !mIsAssembled)
        LoadContent();
    else
        FileMan::self->LoadBundle(mDataName, Guard(this, [this](FileMan::Bundle& bundle) { ReInit(bundle); }));
}

void Enemy::LoadContent()
{
    if (mContent.IsPackaged())
        Field::WhenSceneLoaded(this, [this] { OnSceneLoaded(); });
    else
        FileMan::self->LoadBundle(mDataName, Guard(this, &Enemy::OnBundle));
}

bool Enemy::OnBundle(FileMan::Bundle& bundle)
{
    mContent.SetBundle(bundle.mAssetBundle);
    Field::WhenSceneLoaded(this, [this] { OnSceneLoaded(); });
    return true;
}

bool Enemy::IsLoaded() const
{
    return mIsAssembled && mData;
}

Ref<Node> Enemy::FindPart(UnitPart part) const
{
    const UnitPrefabs* preloaded = nullptr;
    if (mIsBoss)
        preloaded = BossManager::self->GetBossPrefabs(mId);
    else
        preloaded = GruntManager::self->GetGruntPrefabs(mId);
    return preloaded && (*preloaded)[part] ? (*preloaded)[part] : mContent.Find(EnumName(part));
}

void Enemy::OnSceneLoaded()
{
    mIsAssembled = false;
    if (!BossValues::self)
        return LOG_ERROR(Enemy, "BossValues.self is NULL");
    if (!NetMan::self)
        return LOG_ERROR(Enemy, "NetMan.self is NULL");
    // Without a transform the assembly ends here rather than going on: every part would be cloned under nothing.
    if (!mT)
        return LOG_ERROR(Enemy, "mT is NULL");

    // A packaged enemy is assembled again for each round that it stays, in place of what it had.
    mT->DestroyChildren();
    mAbilities.clear();
    mState = kState::None;
    mIsMultiplayerBoss = mIsBoss && Field::IsMultiplayer();
    if (!CreateData(HERE_CALLER) || (Field::IsServer() && !CreateGraph(HERE_CALLER)) || !CreateBody(HERE_CALLER))
        return;
    if (mIsBoss)
        ReadBossRow(HERE_CALLER);
    ResetForRound(HERE_CALLER);

    if (Field::IsServer()) {
        for (int i = 0; i < mData->AbilityCount(); ++i)
            Ability::Spawn(this, i);
    }
    if (Field::IsClient()) {
        mIndicatorSystem = std::make_unique<IndicatorSystem>();
        mIndicatorSystem->Init(mBodyT, mData->m_EnemyUseSimpleIndicators);
    }
    if (!mData->m_Shots.empty()) {
        mWeapon = std::make_unique<Weapon>(kType::EnemyShot, Data());
        if (const Ref<Node> shotAnims = FindPart(UnitPart::ShotAnims))
            mWeapon->SetAnimGroup(*shotAnims);
    }
    // At once where the world is there: behind the operations that a kill queues, such as its gold, the enemy whose
    // bar is already full would stay unseen for a frame or more.
    if (!PlaceAtSpawn(*mT))
        OperationsManager::self->Enqueue<SpawnOperation>(mT);
    CreateAnimation();
    mIsAssembled = true;
}

Ref<Node> Enemy::ClonePart(UnitPart part, std::string_view label, LogCaller caller)
{
    const Ref<Node> original = FindPart(part);
    if (!original) {
        LogManager::Error(LogTypes::Enemy, caller.Name() + '\n' + Format("{0} is NULL", label));
        return {};
    }
    const Ref<Node> clone = original->Clone(mT);
    clone->SetName(original->Name());
    return clone;
}

bool Enemy::CreateData(LogCaller caller)
{
    const Ref<Node> dataObj = ClonePart(UnitPart::Data, "dataRes", caller);
    mData = dataObj ? dataObj->Get<UnitData>() : nullptr;
    return static_cast<bool>(mData);
}

bool Enemy::CreateGraph(LogCaller caller)
{
    if (mFSMOwner)
        mFSMOwner->GetNode().Destroy();
    mFSMSuspended = false;
    const Ref<Node> fsmObj = ClonePart(mIsMultiplayerBoss ? UnitPart::FSMMP : UnitPart::FSM, "fsmRes", caller);
    if (!fsmObj)
        return false;
    if (mData)
        fsmObj->SetName(mData->GetNode().Name());
    mFSMOwner = fsmObj->Get<UnitFSMOwner>();
    if (!mFSMOwner) {
        LogManager::Error(LogTypes::Enemy, caller.Name() + "\nmFSMOwner is NULL");
        return false;
    }
    mFSMOwner->SetUnit(this);
    return true;
}

bool Enemy::CreateBody(LogCaller caller)
{
    const Ref<Node> obj = FindPart(UnitPart::Obj);
    if (!obj) {
        LogManager::Error(LogTypes::Enemy, caller.Name() + "\nobj is NULL");
        return false;
    }
    Gfx::CloneChildren(obj, mT);
    mBodyT = mT->TryFind("Body");
    if (!mBodyT) {
        LogManager::Error(LogTypes::Enemy, caller.Name() + "\nmBodyT is NULL");
        return false;
    }
    SetScale(obj->LocalScale().x == 1 ? Vec3(kDefaultScale) : obj->LocalScale());
    SetRot(0);
    return true;
}

// A boss without a row fights with neutral statistics.
void Enemy::ReadBossRow(LogCaller caller)
{
    const SQL::Bosses* row = BossManager::self->GetBossData(mId);
    if (!row)
        return LogManager::Error(LogTypes::Enemy, caller.Name() + '\n' + Format("{0} has no design row", mDataName));
    mBossHealthScale = row->Health;
    mDodgePenetration = row->DodgePen;
    mPhysicalPenetration = row->PhysicalPen;
    mMagicPenetration = row->MagicPen;
    mPhysicalResist = row->PhysicalResist;
    mMagicResist = row->MagicResist;
    mAttackControl = {row->NormalAttack, row->Special1, row->Special2, row->Special3};
}

void Enemy::ResetForRound(LogCaller caller)
{
    if (!Level::self)
        return LogManager::Error(LogTypes::Enemy, caller.Name() + "\nLevel.self is NULL");

    double health = MaxHealth();
    if (Field::IsServer()) {
        health = Level::self->CalcHealth(-1, false) * mBossHealthScale;
        if (Field::IsMultiplayer())
            health *= kMatchHealthScale;
        SetMaxHealth(std::max(health, kLeastHealth));
        SetHealth(MaxHealth());
        mEnrageTimer = 0;
        mEnrageBonus = 1;
        mBossDamage = CalcDamage();
    }

    mGoldReward = Level::CalcEnemyReward(health);
    Level::self->UpdateGruntGoldReward();
    if (mIsBoss)
        mGoldReward *= kBossGoldScale;
    else if (mId == Level::kExpGruntId)
        mGoldReward *= kBonusGruntGoldScale;
}

void Enemy::CreateAnimation()
{
    mSpriteRenderer = mT->GetInChildren<SpriteRenderer>();
    if (const auto color = std::exchange(mSpriteColor, std::nullopt))
        SetColor(*color);
    mAnim = std::make_unique<GfxSpriteAnim>(mSpriteRenderer);
    mIsTurning = false;
    if (const Ref<Node> anims = FindPart(UnitPart::Anims))
        mAnim->SetAnimGroup(anims);
    // Its bar fills as it is assembled; it stands in its idle pose from then on, before its graph or the server has
    // played anything, however long the frames until then take.
    mAnim->ShowFirstFrame("Idle");
    if (Field::IsServer())
        mAnim->SetTriggerFunc([this] { _OnAnimTriggered(); });
    else
        PlayClientAnim("Idle", true, 1);
}

bool Enemy::ReInit(FileMan::Bundle& bundle)
{
    mContent.SetBundle(bundle.mAssetBundle);
    return ReInit();
}

bool Enemy::ReInit()
{
    // Without a world there is no spawn point either, so the re-use fails here rather than going on to ask for one.
    if (!World::self) {
        LOG_ERROR(Enemy, "World.self is NULL");
        return false;
    }
    if (!mT || !World::self->GetEnemySpawnTOrNull()) {
        LOG_ERROR(Enemy, mT ? "spawnT is NULL" : "mT is NULL");
        return false;
    }
    if (Field::IsServer() && !CreateGraph(HERE_CALLER))
        return false;
    if (Field::IsMultiplayer())
        PauseFSM(true);
    ResetForRound(HERE_CALLER);
    ResetPos();
    mState = kState::None;
    // The body kept the last frame of its death.
    if (mAnim)
        mAnim->ShowFirstFrame("Idle");
    return true;
}
