/*
 * Answers units' questions from the global game, level, world and network objects. The plain
 * queries give false, round 0 or null where their object is missing, so callers need no checks of
 * their own.
 */
#include "battle/units/Field.h"

#include "app/Game.h"
#include "app/ObjectPoolMgr.h"
#include "battle/flow/Level.h"
#include "battle/flow/World.h"
#include "battle/units/Enemy.h"
#include "engine/render/Camera.h"
#include "multiplayer/NetMan.h"
#include "ui/effects/ParticleEffect.h"

bool Field::IsServer()
{
    return NetMan::self && NetMan::self->IsServer();
}

bool Field::IsClient()
{
    return NetMan::self && NetMan::self->IsClient();
}

bool Field::IsMultiplayer()
{
    return NetMan::self && NetMan::self->IsMultiplayer();
}

bool Field::IsSuspended()
{
    return Level::self && Level::self->GameplaySuspended();
}

bool Field::IsPaused()
{
    return Game::self && Game::self->IsPaused();
}

int Field::Round()
{
    return Level::self ? Level::self->Round() : 0;
}

Enemy* Field::CurrentEnemy()
{
    return Level::self ? Level::self->EnemyUnit() : nullptr;
}

// An enemy still being assembled counts as none.
Enemy* Field::LoadedEnemy()
{
    Enemy* enemy = CurrentEnemy();
    return enemy && enemy->IsLoaded() ? enemy : nullptr;
}

// World::self must exist. With the scene already loaded, the call runs before this returns, so the
// caller's state has to be ready for it.
void Field::WhenSceneLoaded(Unit* owner, std::function<void()> call)
{
    if (World::self->IsSceneLoaded())
        call();
    else
        World::self->mSceneLoaded.Add(owner, std::move(call));
}

std::optional<Vec3> Field::TouchPoint(Vec3 screenPos, float depth)
{
    const Ref<Camera> camera = Camera::Main();
    if (!camera)
        return std::nullopt;
    // The plane faces along z at the given depth. A ray that does not meet it gives no point, just
    // as a missing camera does.
    const Ray ray = camera->ScreenPointToRay(Vec2(screenPos));
    const auto distance = ray.DistanceToPlane({0, 0, depth}, {0, 0, 1});
    return distance ? std::optional(ray.At(*distance)) : std::nullopt;
}

Ref<ParticleEffect> Field::StartParticle(const Ref<Node>& particle, Vec3 pos)
{
    if (!particle)
        return {};
    return ParticleEffect::Spawn(ObjectPoolMgr::self->GetObject(particle), pos).get();
}
