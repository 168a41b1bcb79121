/*
 * Keeps the place, motion, type and life of everything on the battlefield, working through the
 * scene node in mT. Die gives up that node and the unit's network id, and FixedUpdate marks a unit
 * without a node as dead. Some getters tolerate a missing node, but the setters of position,
 * rotation, scale and name need one.
 */
#include "battle/units/Unit.h"

#include "battle/units/Field.h"
#include "battle/units/UnitMan.h"

Unit::Unit(Ref<Node> transform, kType type) : mT(std::move(transform)), mType(type), mChangeType(type) {}

Unit::~Unit() = default;

void Unit::Die()
{
    if (const Ref<Node> obj = std::exchange(mT, nullptr))
        obj->Destroy();
    mLife = 0;
    if (!UnitMan::self)
        return;

    // Ids from kFixedIds up go to ClearUnitId on any machine; lower ones are the server's to
    // destroy.
    if (mClientId >= UnitMan::kFixedIds) {
        UnitMan::self->ClearUnitId(*this);
    } else if (mClientId != 0 && Field::IsServer()) {
        UnitMan::self->DestroyClientUnit(mClientId);
        mClientId = 0;
        mClientNetPlayers.clear();
    }
}

void Unit::FixedUpdate()
{
    if (!mT) {
        mDie = true;
        Log::Error(Format("Unit {0} {1} !Transform", mType, mDebugName));
    } else if (mMove) {
        mT->SetPosition(mT->Position() + mVel * Time::Delta());
    }
}

void Unit::AddHealth(float heal)
{
    // Healing cannot revive a unit at 0.
    if (mLife > 0)
        mLife += heal;
}

Player* Unit::GetPlayer() const
{
    return mPlayer.Get();
}

void Unit::ChangeType(kType type)
{
    mChangeType = type;
    UnitMan::self->ChangeType(*this);
}

void Unit::SetTypeBits(kType type)
{
    // FlagsOf drops the low byte, so the list index stays: EBoss | Enemy adds only 512.
    mType = static_cast<kType>(ToUnderlying(mType) | FlagsOf(type));
}

void Unit::ClearTypeBits(kType type)
{
    mType = static_cast<kType>(ToUnderlying(mType) & ~FlagsOf(type));
}

void Unit::SetT(Ref<Node> transform)
{
    mT = std::move(transform);
    mDebugName = Name();
}

void Unit::SetParent(const Ref<Node>& parent)
{
    if (mT)
        mT->SetParent(parent, Keep::World);
}

std::string Unit::Name() const
{
    return mT ? mT->Name() : std::string();
}

void Unit::SetName(std::string name)
{
    mT->SetName(std::move(name));
}

Vec3 Unit::Pos() const
{
    return mT ? mT->LocalPosition() : Vec3(0);
}

void Unit::SetPos(Vec3 pos)
{
    mT->SetLocalPosition(pos);
}

Vec2 Unit::Pos2() const
{
    return Vec2(Pos());
}

void Unit::SetPos2(Vec2 pos)
{
    SetPos({pos, 0});
}

float Unit::Rot() const
{
    return -EulerAngles(mT->LocalRotation()).z;
}

void Unit::SetRot(float degrees)
{
    mT->SetLocalRotation(Euler(0, 0, -degrees));
}

Vec3 Unit::Scale() const
{
    return mT ? mT->LocalScale() : Vec3(1);
}

void Unit::SetScale(Vec3 scale)
{
    mT->SetLocalScale(scale);
}

int Unit::CalcSortOrder(float y)
{
    // Lower units get the higher order: y 2 gives 9960, y 1 gives 9980.
    return ToInt(kSortBase - y * kSortScale);
}
