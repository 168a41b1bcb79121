#pragma once

#include "app/Prelude.h"
#include "screens/PanelSlide.h"
#include "screens/UIElement.h"
#include "ui/Panel.h"
#include "ui/buttons/UIHoldBut.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class FollowCursor;
class UIBut;
class WebRequest;
class RosterHero;

/// The heroes screen: the selected team, the roster of all other heroes, and a box with one hero's details.
class BarracksPanel : public Panel {
public:
    class DetailBox;

    static constexpr int kTeamTabs = 3;

    /// The datum of a replace or swap button: the slot, and the hero to put there.
    struct ChangeSlot {
        int mIndex = 0;
        Ref<RosterHero> mHero;
    };

    static inline Ref<BarracksPanel> self;
    Event<> HeroReplaced;
    Event<> CloseButtonClicked;
    Event<> HeroDrag;
    Event<> HeroDragCancelled;

    BarracksPanel();
    ~BarracksPanel() override;

    /// The heroes screen while it is the open overlay.
    static Ref<BarracksPanel> Shown();

    using Panel::Destroy;
    using Panel::Init;
    void Init(Ref<Node> obj) override;
    void Open(const std::string& args) override;
    void Update() override;
    void Close() override;
    void Destroy() override;

    DetailBox& Detail() const { return *mDetail; }
    Ref<Node> RosterTabRT() const { return mRosterTabRT; }
    /// Gives the screen over to a hero's details, or back to the team and the roster.
    void DetailDisplayRefresh(bool isDetail, const std::string& heroName);
    void TotalPowerUpdate();
    void OnTeamLoaded();

    // News from the account.
    void BuyLevelsDone(int heroId, int count);
    void SSPurchaseDone(RosterHero* hero);
    void HeroPortraitLoaded(RosterHero* hero);
    void TeamUpdateCostButs();
    void RosterUpdateCostButs();

    /// The order of the roster: heroes ready to be unlocked, then the unlocked ones, then the rest, each by design name
    /// in the engine's order of texts.
    static bool RosterOrder(const RosterHero& a, const RosterHero& b);
    /// Redraws the roster, and opens the details of `detailHero` if it is listed there.
    void _RosterUpdate(RosterHero* detailHero);
    void TeamClearDetailHero();
    RosterHero* TeamDetailHero() const;
    void SetTeamDetailHero(RosterHero* hero);

    // Dragging.
    bool DraggingRosterHero() const { return mIsDraggingRosterHero; }
    bool DraggingTeamHero() const { return mIsDraggingTeamHero; }
    bool DraggingHero() const { return mIsDraggingRosterHero || mIsDraggingTeamHero; }
    void SetDraggingRosterHero(bool dragging);
    void SetDraggingTeamHero(bool dragging) { mIsDraggingTeamHero = dragging; }
    void RosterSetSwappingState(bool isSwapping);
    /// `dropSlot` is a team slot when a roster hero is dragged, and a roster hero's id when a team hero is.
    void TeamDropReplace(int dropSlot);
    void TeamDropSwap(int draggedSlot, int dropSlot);

    // For lessons, which raise parts of the screen above their overlay and point at them.
    static void HighlightTransform(Ref<Node> tf, int sortingOrder);
    static void UnHighlightTransform(Ref<Node> tf);
    static void EnableHandPointer(Ref<Node> tf);
    static void DisableHandPointer(Ref<Node> tf);
    void HighlightHeroInRoster(int heroId, int sortingOrder);
    void UnHighlightHeroInRoster(int heroId);
    void HighlightTeamGLG();
    void UnHighlightTeamGLG();
    void HighlightCloseButton();
    void UnHighlightCloseButton();
    /// The lessons' lookup of a roster cell, which never hands out the last one; the screen finds its cells through
    /// `mRosterHeroToUI`.
    Ref<Node> GetRosterHeroUI(int heroId) const;
    int GetRosterHeroIndex(int heroId) const;
    /// Destroys the cells, and closes a roster hero's details. Nothing in the screen calls it.
    void _RosterClear();

private:
    // BarracksPanel.cpp
    void _StatsInit();
    void _OnCloseBut();
    void _TotalHeroLevelsUpdate();
    static void _CreateTHLPopup();
    static void _OnSendTeamsWeb(const WebRequest& request);
    void _ToggleFullBarracksButEfx(bool shouldActivate);
    static void _SetVipGate(const UIElement& but, int vipNeeded, const std::string& tooltip, float tooltipLift);

    // BarracksRoster.cpp
    void _RosterInit();
    void _SortRosterHeroList();
    void _UpdateHero(RosterHero& hero, const UIElement& cell, bool isTeam);
    void _DrawUnlockedFace(RosterHero& hero, const UIElement& face);
    void _DrawLockedFace(RosterHero& hero, const UIElement& face);
    void _AddToTeam(RosterHero& hero);
    void _OnHeroUnlockBut(UIBut& button, bool isDown);

    // BarracksLevels.cpp
    int _Multiplier() const;
    /// A detail opened from the roster levels one at a time, one opened from the team by the multiplier.
    int _DetailLevelCount() const;
    static double LevelsPrice(const RosterHero& hero, int count);
    void _OnMultiplierBut();
    void _UpdateMultiText();
    void _BindCostBut(const UIElement& costBut, RosterHero& hero);
    void _TeamUpdateCostBut(const UIElement& costBut, RosterHero& hero);
    void _OnHeroCostBut(UIHoldBut& but, HoldBut::kState state);
    static void _SpendAllGold();

    // BarracksTeam.cpp
    void _TeamInit();
    void _TeamUpdate();
    void _TeamUpdateHero(int index);
    void _TeamUpdateHero(const RosterHero* hero);
    void _OnTeamBut(int teamNumber);
    /// Tells the player so when a boss fight forbids changing the team.
    static bool _RefuseTeamChange();
    void _OnRosterHeroImageBut(UIHoldBut& but, HoldBut::kState state);
    void _OnTeamHeroImageBut(UIHoldButDrag& but, HoldBut::kState state);
    bool _StartDrag(HoldBut& but, bool& draggingFlag);
    void _SetRosterScrolling(bool enabled);
    /// Puts a button on each team slot that brings the hero there.
    void _TeamReplaceHero(RosterHero& hero);
    /// Puts a button on each team slot that trades places with the hero.
    void _TeamSwapHero(RosterHero& hero);
    void _OfferSlots(RosterHero& hero, void (BarracksPanel::*onChosen)(UIBut&, bool),
                     const std::optional<std::string>& label);
    void _OnTeamReplaceHeroBut(UIBut& but, bool isDown);
    void _OnTeamSwapHeroBut(UIBut& but, bool isDown);
    static void _ShowTeamChangeError();
    void _TeamSetFull();
    void _StopReplacing();

    PanelSlide mSlide;
    std::unique_ptr<DetailBox> mDetail;
    UIElement mRoot;
    UIElement mStatsRT;
    UIElement mTeamGLG;
    std::array<UIElement, kTeamTabs> mTeamButs;
    UIElement mRosterTabRT;
    UIElement mRosterScrollRT;
    UIElement mRosterContentRT;
    /// The hidden template of the cells.
    UIElement mRosterBaseRT;
    /// One cell for every hero; cell i shows entry i of the sorted list, and the spare ones are hidden.
    std::vector<UIElement> mRosterRTs;
    std::vector<Ref<RosterHero>> mSortedHeroes;
    /// The cell of each hero shown in the roster, as of the last redraw.
    std::unordered_map<const RosterHero*, int> mRosterHeroToUI;
    /// The greys of the template cell's face and portrait, for locked heroes, and of the first team slot's portrait.
    float mGreyMat = 0;
    float mGreyMaskMat = 0;
    float mMaskMat = 0;
    Ref<RosterHero> mTeamDetailHero;
    Ref<RosterHero> mRosterDetailHero;
    std::size_t mMultiplierIndex = 0;

    Ref<RosterHero> mDragHero;
    Ref<FollowCursor> mDragCard;
    bool mIsDraggingRosterHero = false;
    bool mIsDraggingTeamHero = false;
};
