#pragma once

#include "app/Prelude.h"

class Player;
class UIPopup;

/// Lists the grants of a reward object in a popup, by copying the item row and the hero row of its scroll view.
/// Entries whose hero or item the game does not know get no row.
class RewardRows {
public:
    /// Hides the two row templates.
    RewardRows(UIPopup& popup, const Player& player);

    /// Each takes an object of ids to an amount, or to a list of amounts.
    void AddCurrencies(const Json& amounts);
    void AddSoulstones(const Json& amounts);
    /// The ids are those of the bosses that drop the relics.
    void AddRelics(const Json& amounts);
    /// The rarest come first.
    void AddFragments(const Json& amounts);

private:
    Ref<Node> AddRow(const Node& rowTemplate, std::string_view countPath, int count);

    UIPopup& mPopup;
    const Player& mPlayer;
    Ref<Node> mItemRow;
    Ref<Node> mHeroRow;
};
