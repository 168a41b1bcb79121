#pragma once

#include "app/Prelude.h"

class Enemy;
class ParticleEffect;
class Unit;

/// What units ask about the battle around them. Each question has an answer also where there is no battle.
namespace Field {

/// This process hosts the battle.
bool IsServer();
/// This process shows the battle. In single play it also hosts it.
bool IsClient();
bool IsMultiplayer();
bool IsSuspended();
bool IsPaused();
int Round();

Enemy* CurrentEnemy();
/// The current enemy once it stands on the field.
Enemy* LoadedEnemy();

/// Runs `call` now, or when the world has taken its scene over, unless `owner` is gone by then.
void WhenSceneLoaded(Unit* owner, std::function<void()> call);

/// Where a touch meets the plane of that depth; none without a camera.
std::optional<Vec3> TouchPoint(Vec3 screenPos, float depth);

/// Starts a pooled copy of a particle template; empty without a template.
Ref<ParticleEffect> StartParticle(const Ref<Node>& particle, Vec3 pos);

} // namespace Field
