#pragma once

// The states that the host mirrors to its clients, apart from their classes so that network code can name them cheaply.

enum class HeroState {
    None,
    Idle,
    AttackAuto,
    Ability1,
    Hit,
    Dead,
    Stunned,
    Paused,
};

enum class HeroAnimState {
    None,
    Idle,
    AttackAuto,
    Ability1,
    Die,
};

enum class EnemyState {
    None,
    Idle,
    Attack,
    Dead,
    Finish,
    Stun,
};

enum class ShotState {
    Move,
    Pattern,
    Dying,
    Dead,
};
