#pragma once

#include "app/Prelude.h"
#include "screens/UIElement.h"
#include "screens/heroes/BarracksPanel.h"

#include <vector>

class UIBut;
class UnitData;
class UIPopup;
class WebRequest;

/// One hero's page of the heroes screen: statistics and stars, abilities, and the gear of each tier.
class BarracksPanel::DetailBox : public Tracked {
public:
    static constexpr int kAbilitySlots = 5;

    Event<> HeroDetailOpened;
    Event<> GearsetItemPurchased;
    Event<> LevelUpHero;
    Event<> ReplaceHeroButton_Clicked;
    Event<> CloseButton_Clicked;

    DetailBox(BarracksPanel& panel, const UIElement& detailRT);

    /// Opens the box for a hero, or refreshes it.
    void Init(RosterHero& hero, bool isRoster);
    void Clear();
    bool IsOpen() const { return static_cast<bool>(mHero); }
    bool IsReplacing() const { return mIsReplacing; }
    void SetIsReplacing(bool replacing) { mIsReplacing = replacing; }
    float DetailHeight() const;
    void DetailCloseButton_Clicked() const { CloseButton_Clicked.Raise(); }

    // Redraw everything, or one section.
    void _Update();
    void StatsUpdate();
    void CostButUpdate();
    void StatisticsUpdate();
    void AbilitesUpdate();
    void _InventoryUpdate();

    // For buttons whose user datum is a Ref to a hero.
    void _OnTopHeroAddToTeamBut(UIBut& but, bool isDown);
    void _OnTopHeroReplaceHeroBut(UIBut& but, bool isDown);
    void _OnTopHeroSwapHeroBut(UIBut& but, bool isDown);
    /// Steps through the list from which the box was opened.
    void _ChangeDetailHero(int step);

private:
    // DetailBox.cpp
    void _LoadPortrait();
    void _OnBundle(const std::string& unit);
    void _SoulstonesUpdate();
    void _SelectAbility(int slot);
    void _DisplayAbilityInfo();
    void _MakeTalentsPopup() const;
    bool _BeginReplacing(UIBut& but, bool isSwap);

    // DetailBoxGear.cpp
    void _TurnPage(int step);
    void _OnItemBut(int index);
    void _OnGearButton(const std::string& name, int index);
    static void GearPopup_Destructed(UIPopup& popup);
    static void _OnBuyGearsetItemWeb(const WebRequest& request, const Ref<DetailBox>& box, const Ref<RosterHero>& hero,
                                     int index);
    static void _OnBuyGearsetWeb(const WebRequest& request, const Ref<DetailBox>& box, const Ref<RosterHero>& hero,
                                 const std::vector<int>& itemIndexes);
    void _OnPromoteBut(const std::vector<int>& itemIndexes);
    bool _Shows(const Ref<RosterHero>& hero) const { return mRT && hero && hero == mHero; }
    void _InventoryFanfare(int itemIndex, int gearTierBeforeBuy);

    BarracksPanel& mPanel;
    UIElement mRT;
    UIElement mStatsRT;
    UIElement mAbilitiesRT;
    UIElement mInventoryRT;

    Ref<RosterHero> mHero;
    /// Absent until the hero's bundle has arrived.
    Ref<UnitData> mData;
    bool mIsRoster = false;
    bool mIsReplacing = false;
    /// Whether a promotion awaits the server's reply.
    bool mIsPromoting = false;
    int mSelectedAbility = 0;
    int mTopGearTier = 0;
    int mInvPage = 1;
};
