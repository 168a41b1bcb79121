#pragma once

#include "content/design/SQL.h"
#include "store/sales/ISalesEvent.h"

class Player;

namespace Quorvane::Sales {

/// A test of the local player's present state. It fails when its type is unknown, when its parameter is no whole
/// number, and while there is no player.
class Rule final : public IRule {
public:
    /// What a test is given.
    struct Subject {
        const Player& player;
        int param;
        int tierParam;
    };

    explicit Rule(const SQL::StoreRules& row);

    int Id() const override { return mId; }
    bool Evaluate() const override;

private:
    int mId;
    int mRuleTypeID;
    std::optional<int> mParam;
    int mTierParam;
};

} // namespace Quorvane::Sales
