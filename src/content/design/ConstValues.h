/*
 * Keeps one set of tuning numbers in memory and serves it through static getters, so callers need
 * no instance of their own. Each getter goes through self without a check, so self must point to
 * an instance before the first call.
 */
#pragma once

#include "content/design/Values.h"

/// The game's tuning constants. All are 0 until a row has been read.
class ConstValues : public Values {
public:
    struct Constants {
        Constants() = default;
        explicit Constants(const SQL::GameConstants& row);

        float m_HeroBaseCost = 0;
        float m_HeroDodge = 0;
        float m_HeroDodgeCap = 0;
        float m_HeroLevelCost = 0;
        float m_HeroTenacity = 0;
        float m_HeroTenacityCap = 0;
        float m_MonsterAttack = 0;
        float m_MonsterGold = 0;
        float m_MonsterHealth = 0;
        // The table row holds this and m_MaxMp as floats, so filling them from a row converts to
        // int, which drops any fraction.
        int m_MaxRound = 0;
        int m_MaxMp = 0;
    };

    static inline Ref<ConstValues> self;

    // The getters read this at call time and return copies, so a value that a caller has stored
    // does not follow a later change here.
    Constants m_Constants;

    void Init() override;
    void RefreshDatabase() override;

    static float HeroBaseCost() { return self->m_Constants.m_HeroBaseCost; }
    static float HeroDodge() { return self->m_Constants.m_HeroDodge; }
    static float HeroDodgeCap() { return self->m_Constants.m_HeroDodgeCap; }
    static float HeroLevelCost() { return self->m_Constants.m_HeroLevelCost; }
    static float HeroTenacity() { return self->m_Constants.m_HeroTenacity; }
    static float HeroTenacityCap() { return self->m_Constants.m_HeroTenacityCap; }
    static float MonsterAttack() { return self->m_Constants.m_MonsterAttack; }
    static float MonsterGold() { return self->m_Constants.m_MonsterGold; }
    static float MonsterHealth() { return self->m_Constants.m_MonsterHealth; }
    /// Counts the tutorial's zone too: the last round that can be played is 10000 below it.
    static int MaxRound() { return self->m_Constants.m_MaxRound; }
    static int MaxMp() { return self->m_Constants.m_MaxMp; }
};
