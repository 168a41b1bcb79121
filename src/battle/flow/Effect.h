#pragma once

#include "app/Prelude.h"

#include <memory>
#include <string>

/// A short-lived visual on the battlefield. The world steps it until it reports itself dead, then lets it die.
class Effect : public Tracked, public std::enable_shared_from_this<Effect> {
public:
    enum class kType {
        None,
        Build,
        EnemyHit,
        ExplodeSmall,
        HitBuilding,
        HitDirt,
        DigDirt,
        DigUnbreakable,
        PlayerDeath,
        PlayerJump2,
        PlayerLandDust,
        PlayerRespawn,
        PlayerWallGrind,
        PowerShortage,
        ItemSpawn,
        ResourceCollection,
        BuildingExplode,
        BuildingPlaced,
    };
    enum class kEmitterType { Particle, Anim };

    /// Makes the effect of that type and hands it to the world; null for a type without a template.
    static std::shared_ptr<Effect> Spawn(kType type, Vec3 pos);

    virtual ~Effect() = default;

    virtual void SetSorting(int sortOrder) = 0;
    /// Only deactivates the object, so that a pooled one can be handed out again.
    virtual void Die();
    /// Cuts the effect short; it leaves the world through a later fixed step.
    virtual void Kill() = 0;
    virtual void FixedUpdate() = 0;

    void SetDuration(float seconds) { mDuration = seconds; }
    bool IsDead() const { return mIsDead; }
    Vec3 Pos() const;
    void SetPos(Vec3 pos);
    /// Degrees clockwise about the view axis, on top of the template's own rotation.
    float Rot() const { return mRotZ; }
    void SetRot(float degrees);
    float Scale() const;
    void SetScale(float scale);
    Ref<Node> Transform() const { return mT; }

protected:
    /// Instantiates the template at a resource path, or takes a spare copy of it that an earlier effect gave back. A
    /// missing one leaves the effect without an object.
    Effect(const std::string& name, Vec3 pos);
    /// Wraps an existing object.
    explicit Effect(Ref<Node> obj);

    /// Keeps the object for a later effect of its template, if it is a copy of one; else destroys it.
    void GiveBackOrDestroy();

    Ref<Node> mT;
    /// The template that the object is a copy of; empty for an existing object.
    std::string mTemplate;
    float mRotZ = 0;
    Quat mRotBase{1, 0, 0, 0};
    float mDuration = 0;
    bool mIsDead = false;
};
