#pragma once

#include "app/Prelude.h"
#include "screens/PanelSlide.h"
#include "ui/Panel.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Roster;
class RosterHero;
class UIHoldBut;
class UIHoldButDrag;

/// The heroes screen: the selected team, the roster of all other heroes, and a box with one hero's details.
class BarracksPanel : public Panel {
public:
    class DetailBox;

    static constexpr int kTeamTabs = 3;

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

    // News from the account.
    void BuyLevelsDone(int heroId, int count);
    void SSPurchaseDone(RosterHero* hero);
    void HeroPortraitLoaded(RosterHero* hero);
    void TeamUpdateCostButs();
    void RosterUpdateCostButs();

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
    Ref<Node> GetRosterHeroUI(int heroId) const;
    int GetRosterHeroIndex(int heroId) const;

private:
    Ref<Node> mRosterTabRT;
    std::unique_ptr<DetailBox> mDetail;
    bool mIsDraggingRosterHero = false;
    bool mIsDraggingTeamHero = false;
};
