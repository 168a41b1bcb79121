#pragma once

#include "ui/Panel.h"
#include "ui/UIPopup.h"

#include <array>
#include <deque>

namespace engine {
class Canvas;
}

/// Owns the UI root, the full-screen panel of each screen state, the one overlay panel and the four popup queues.
class UIMan : public Tracked {
public:
    /// A state's panel class and template are named after it: `Game` has GamePanel and "UI/Panels/GamePanel".
    enum class kState {
        None,
        Login,
        Load,
        Game,
        Social,
        Barracks,
        Shop,
        Zone,
        Account,
        Quest,
        Settings,
        Tutorial,
        Achievement,
        Inventory,
        Length
    };
    enum class kClientState { None, Local, Host, Client };
    using PopupQueue = std::deque<std::shared_ptr<UIPopup>>;

    static inline Ref<UIMan> self;
    /// Raised with the new full-screen state and the seconds spent in the one being left.
    static inline Event<UIMan&, kState, float> sOnPanelChange;

    void Init();
    void InitLevel();
    void Update();
    void OnGUI();

    kState State() const { return mState; }
    /// Opens the state's panel, loading it first if need be. The previous panel stays until its owner destroys it.
    void SetState(kState state) { _SetState(state, false); }
    void _SetState(kState state, bool bDestroyExisting);
    /// Destroys the current panel and returns to the state below it.
    void PopState();
    /// Forgets every full-screen panel, destroying those not marked DoNotDestroy.
    void ClearStates();
    /// Makes a loaded panel current without opening it; or creates a missing one, leaving the state as it is.
    void SetActivePanel(kState state, bool destroyExisting, bool createPanel);
    /// Refuses the current state and the overlay's.
    void DestroyPanel(kState state);
    Panel* GetActivePanel() const { return Slot(mState).get(); }

    kState OverlayState() const { return mOverlayState; }
    Panel* OverlayPanel() const { return mOverlayPanel.get(); }
    /// Closes the overlay and opens a new one, unless the state is None. -1 stands for no tab or argument.
    void SetOverlayState(kState state, int tab = -1, int arg = -1);

    void Destroy(const Ref<Node>& obj);

    /// The text handed to the next state's panel.
    const std::string& StateArgs() const { return mStateArgs; }
    void SetStateArgs(std::string args) { mStateArgs = std::move(args); }
    kClientState ClientState() const { return mClientState; }
    void SetClientState(kClientState state) { mClientState = state; }

    const Ref<Node>& ObjT() const { return mObj; }
    const Ref<Canvas>& GetCanvas() const { return mCanvas; }
    /// The main canvas's node, the parent of every panel and popup.
    const Ref<Node>& CanvasT() const { return mCanvasT; }
    const Ref<Canvas>& BGCanvas() const { return mBGCanvas; }
    const Ref<Node>& WorldCanvasT() const { return mWorldCanvasT; }

    /// The popup gate: while it is closed, popups wait unseen in their queues.
    bool ShowingPopups() const { return mShowPopups; }
    void SetShowingPopups(bool show) { mShowPopups = show; }
    void AddPopup(std::shared_ptr<UIPopup> popup, UIPopup::kPopupType type);
    /// Drops the queue's destructed popups; after a reward popup it also sees to the music.
    void PopupNext(UIPopup::kPopupType type);
    void PopupsFrameUpdate();
    /// Whether any popup of the type is shown or waiting.
    bool PopupTypeShowing(UIPopup::kPopupType type) const { return !Queue(type).empty(); }
    /// Whether a hand-over screen (a reward card, a chest reveal, a fanfare) asks for the player's tap now or at
    /// the next frame: the head of its queue, and not covered by a screen opened over it.
    bool HandOverAhead() const;
    void ClearMenuPopups();
    void ClearRewardPopups(int leaveAliveNum);
    const PopupQueue& Rewards() const { return Queue(UIPopup::kPopupType::Rewards); }

private:
    std::shared_ptr<Panel> _LoadPanel(kState state, int tab, int arg);
    void BindRoot();
    void DestroySlot(kState state);
    void ClearPopups(UIPopup::kPopupType type, int leaveAliveNum);
    void CoverHandOverHints();

    std::shared_ptr<Panel>& Slot(kState state) { return mPanels.at(static_cast<std::size_t>(state)); }
    const std::shared_ptr<Panel>& Slot(kState state) const { return mPanels.at(static_cast<std::size_t>(state)); }
    PopupQueue& Queue(UIPopup::kPopupType type) { return mPopups.at(static_cast<std::size_t>(type)); }
    const PopupQueue& Queue(UIPopup::kPopupType type) const { return mPopups.at(static_cast<std::size_t>(type)); }

    Ref<Node> mObj;
    Ref<Node> mCanvasT;
    Ref<Node> mWorldCanvasT;
    Ref<Canvas> mCanvas;
    Ref<Canvas> mBGCanvas;

    float mStateTime = 0;
    kState mState = kState::None;
    std::string mStateArgs;
    std::vector<kState> mStateStack;
    kClientState mClientState = kClientState::Local;
    std::array<std::shared_ptr<Panel>, static_cast<std::size_t>(kState::Length)> mPanels;
    kState mOverlayState = kState::None;
    std::shared_ptr<Panel> mOverlayPanel;

    std::array<PopupQueue, 4> mPopups;
    bool mShowPopups = false;
};
