#pragma once

#include "app/Prelude.h"
#include "platform/Http.h"

/// The progress that has been reported since the last check-in. Only the latest value of each kind is kept.
struct CheckinData {
    /// Empty unless above 0.
    double mSendGold = 0;
    /// Empty while negative.
    int mSendRound = -1;
    OrderedMap<int, int> mSendHeroLevels;
    OrderedMap<int, int> mSendAchievements;
    OrderedMap<int, double> mSendQuests;

    bool Empty() const;
    platform::HttpFields Form() const;
    /// Takes over the values of `older` for which this record has none.
    void FillFrom(const CheckinData& older);
    /// Writes the values into a login's account data, which the server made without knowing them.
    void ApplyTo(Json& account) const;
};
