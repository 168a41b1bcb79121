/*
 * Runs the game's screens: one panel slot per state, a separate overlay, and popup queues by type.
 * Init must find or load the root and bind its canvas before panels can be placed. State changes
 * go through _SetState, which loads a panel if its slot has no live one, opens it and records it
 * on a stack for PopState. Update then drives the overlay, the current panel and the head of each
 * popup queue. Panels and popups may remove themselves while running, so the loops hold their own
 * shared_ptr to what they call.
 */
#include "ui/UIMan.h"

#include "app/LogManager.h"
#include "app/audio/AudioManager.h"
#include "battle/units/BannerMan.h"
#include "engine/widgets/Canvas.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "screens/battle/GamePanel.h"
#include "ui/Gfx.h"

namespace {

using PopupType = UIPopup::kPopupType;

constexpr const char* kRootName = "UI";
constexpr int kUnset = -1;

// The argument is checked first, so an argument without a tab still reaches the three-parameter
// Init, with -1 as its tab.
void InitPanel(Panel& panel, const Ref<Node>& root, int tab, int arg)
{
    if (arg != kUnset)
        panel.Init(root, tab, arg);
    else if (tab != kUnset)
        panel.Init(root, tab);
    else
        panel.Init(root);
}

} // namespace

void UIMan::Init()
{
    self = this;
    // A root already in the scene is reused; the template is loaded only when there is none.
    mObj = Node::FindInScene(kRootName);
    if (!mObj) {
        LOG_INFO(UI, "No UI Root. Creating...\n");
        mObj = Gfx::Load("UI/UI");
    }
    if (!mObj) {
        LOG_ERROR(UI, "UI root is NULL after attempted load from disk");
        return;
    }

    mObj->SetName(kRootName);
    mObj->MakePersistent();
    BindRoot();
    // Whatever the root has under its canvas is removed, so that panels and popups start on an
    // empty one.
    if (mCanvasT)
        mCanvasT->DestroyChildren();
}

void UIMan::BindRoot()
{
    // Logs a missing part but passes it on, so the remaining parts are still bound and the missing
    // one stays empty.
    const auto expect = [](const auto& part, const char* complaint) {
        if (!part)
            LogManager::ErrorFormat(LogTypes::UI, "UIMan::Init\n{0}", complaint);
        return part;
    };

    mCanvasT = expect(mObj->TryFind("Canvas"), "Canvas transform is NULL");
    if (mCanvasT)
        mCanvas = expect(mCanvasT->Get<Canvas>(), "mCanvas is NULL");
    if (const Ref<Node> background = expect(mObj->TryFind("BGUICanvas"), "BG Canvas transform is NULL"))
        mBGCanvas = expect(background->Get<Canvas>(), "BG Canvas is NULL");

    LogManager::Info(LogTypes::UI, "UIMan::Init\nSetting Camera's Local Position to: 0,0,-1\n");
    if (const Ref<Node> camera = expect(mObj->TryFind("Camera"), "tfCamera is NULL"))
        camera->SetLocalPosition({0, 0, -1});
    mWorldCanvasT = expect(mObj->TryFind("WorldCanvas"), "World Canvas transform is NULL");
}

void UIMan::InitLevel()
{
    LOG_INFO(UI, "");
}

void UIMan::Update()
{
    // Panels are copied out of their slots, since any of them may replace itself while it runs.
    if (const std::shared_ptr<Panel> overlay = mOverlayPanel; overlay && !overlay->IsDestroyed())
        overlay->Update();
    for (const std::shared_ptr<Panel>& slot : mPanels) {
        const std::shared_ptr<Panel> panel = slot;
        // The current slot is looked up anew on each pass, so a state change made by one panel's
        // Update already counts for the slots after it.
        if (panel && !panel->IsDestroyed() && (panel == Slot(mState) || panel->AlwaysUpdate()))
            panel->Update();
    }

    if (BannerMan::self && BannerMan::self->HasBanner())
        BannerMan::self->BannerManUpdate();
    PopupsFrameUpdate();
    mStateTime += Time::Delta();
}

void UIMan::OnGUI()
{
    // The braced list holds copies of both pointers, which keeps the panels alive if OnGUI
    // replaces them.
    for (const std::shared_ptr<Panel>& panel : {Slot(mState), mOverlayPanel}) {
        if (panel && !panel->IsDestroyed())
            panel->OnGUI();
    }
}

// Builds the root node, then the panel object, then joins them through Init. Null means failure,
// and by then the root has been destroyed again. The caller stores the panel and opens it.
std::shared_ptr<Panel> UIMan::_LoadPanel(kState state, int tab, int arg)
{
    const std::string name = Format("{0}Panel", state);
    const std::string path = "UI/Panels/" + name;
    LogManager::InfoFormat(LogTypes::UI, "Path: {0}, Tab: {1}", path, tab);

    // The root goes under the canvas first, so that its rectangles have their sizes while the panel sets itself up.
    const Ref<Node> root = Gfx::TryLoad(path, mCanvasT);
    if (!root) {
        LogManager::Error(LogTypes::UI, "No panel found at " + path);
        return nullptr;
    }
    std::shared_ptr<Panel> panel = Registry<Panel>::Create(name);
    if (!panel) {
        LogManager::Error(LogTypes::UI, "Failed CreateInstance " + name);
        root->Destroy();
        return nullptr;
    }

    try {
        InitPanel(*panel, root, tab, arg);
    } catch (...) {
        // Half a screen that nobody owns would cover the game for good.
        Log::CurrentException();
        Destroy(root);
        return nullptr;
    }
    // Init runs the panel's own code, which may already have destroyed the root.
    if (root) {
        root->SetAsLastSibling();
        root->SetLocalPosition(Vec3(0));
        root->SetLocalScale(Vec3(1));
    }
    return panel;
}

void UIMan::_SetState(kState state, bool /*bDestroyExisting*/)
{
    LOG_INFO(UI, "UI Changing State From {0} to {1}\n", mState, state);
    if (state == mState)
        return;

    std::shared_ptr<Panel> panel = Slot(state);
    // A slot can still hold a panel whose root is gone, so both are checked. When loading fails,
    // the current state and mStateArgs stay as they were.
    if (!panel || panel->IsDestroyed()) {
        panel = Slot(state) = _LoadPanel(state, kUnset, kUnset);
        if (!panel)
            return;
        // Pushed only when the panel was loaded here; returning to a live panel adds no entry.
        mStateStack.push_back(state);
    }

    if (state == kState::Load)
        panel->SetDoNotDestroy(true);
    else if (state == kState::Game)
        panel->ObjT()->SetAsFirstSibling();
    // Open and the listeners of sOnPanelChange still see the old state in State(), since mState
    // changes only afterwards. The event also needs mStateTime before it is reset.
    panel->Open(mStateArgs);

    sOnPanelChange.Raise(*this, state, mStateTime);
    mStateTime = 0;
    mState = state;
    mStateArgs.clear();
}

void UIMan::SetOverlayState(kState state, int tab, int arg)
{
    // The copy keeps the old overlay alive through Close. mOverlayPanel is emptied only
    // afterwards, so code called from Close still finds it there.
    if (const std::shared_ptr<Panel> closing = mOverlayPanel) {
        closing->Close();
        mOverlayPanel = nullptr;
    }

    // Set before loading, so that the new panel's Init and Open already see their own state as the
    // overlay's.
    mOverlayState = state;
    if (state != kState::None) {
        if (GamePanel::self)
            GamePanel::self->CloseSlideoutMenu();
        if (const std::shared_ptr<Panel> panel = mOverlayPanel = _LoadPanel(state, tab, arg)) {
            panel->Open({});
            return;
        }
    }

    // Also after an overlay that could not be loaded, the player is back in the battle.
    mOverlayState = kState::None;
    if (GamePanel::self)
        GamePanel::self->SetTopUIActive(true);
}

void UIMan::PopState()
{
    // The last entry has nothing below it. With Game and Shop stacked and Shop current, the Shop
    // panel is destroyed, its slot emptied and Game set again.
    if (mStateStack.size() < 2) {
        LOG_ERROR(UI, "UI has no state to return to from {0}\n", mState);
        return;
    }

    if (const std::shared_ptr<Panel> current = Slot(mState))
        current->Destroy();
    Slot(mStateStack.back()) = nullptr;
    mStateStack.pop_back();
    SetState(mStateStack.back());
}

void UIMan::ClearStates()
{
    for (std::shared_ptr<Panel>& slot : mPanels) {
        if (const std::shared_ptr<Panel> panel = slot; panel && !panel->DoNotDestroy() && !panel->IsDestroyed())
            panel->Destroy();
        // The slot is emptied for a kept panel too: it stays on screen, but the next SetState for
        // it loads a new one.
        slot = nullptr;
    }
    mStateStack.clear();
    mState = kState::None;
    mOverlayState = kState::None;
}

void UIMan::SetActivePanel(kState state, bool destroyExisting, bool createPanel)
{
    if (Slot(state)) {
        if (destroyExisting)
            DestroySlot(mState);
        mState = state;
    }
    // The slot is read again because destroying the current panel may have emptied this very one,
    // when state equals mState. With createPanel it is then loaded afresh.
    if (!Slot(state) && createPanel) {
        if (const std::shared_ptr<Panel> panel = Slot(state) = _LoadPanel(state, kUnset, kUnset))
            panel->Show(true);
    }
}

void UIMan::DestroyPanel(kState state)
{
    if (state == mState)
        LOG_ERROR(UI, "UI attempted to destroy active panel {0}\n", state);
    else if (state == mOverlayState)
        LOG_ERROR(UI, "UI attempted to destroy overlay panel {0}\n", state);
    else
        DestroySlot(state);
}

void UIMan::DestroySlot(kState state)
{
    if (const std::shared_ptr<Panel> panel = Slot(state); panel && !panel->IsDestroyed()) {
        panel->SetDoNotDestroy(false);
        panel->Destroy();
    }
    Slot(state) = nullptr;
}

void UIMan::Destroy(const Ref<Node>& obj)
{
    if (obj)
        obj->Destroy();
}

void UIMan::AddPopup(std::shared_ptr<UIPopup> popup, PopupType type)
{
    // New popups go to the back and only the front is updated, so popups of one type come up in
    // the order they were added.
    Queue(type).push_back(std::move(popup));
}

void UIMan::PopupsFrameUpdate()
{
    if (!mShowPopups)
        return;
    for (const PopupType type : {PopupType::Error, PopupType::Rewards, PopupType::Menu, PopupType::Notification}) {
        // The copy keeps the popup alive if its update makes PopupNext drop it from the queue.
        const std::shared_ptr<UIPopup> head = Queue(type).empty() ? nullptr : Queue(type).front();
        if (head && !head->Waits())
            head->FrameUpdate();
    }
    CoverHandOverHints();
}

void UIMan::CoverHandOverHints()
{
    // The heads of several queues can be up at once, each drawn over those shown before it: of the hand-over
    // screens among them only the top one asks for the tap, which is also the one that takes it. Every frame, so
    // without taking memory.
    std::array<UIPopup*, std::tuple_size_v<decltype(mPopups)>> shown{};
    std::size_t count = 0;
    UIPopup* top = nullptr;
    for (const PopupQueue& queue : mPopups) {
        UIPopup* head = queue.empty() ? nullptr : queue.front().get();
        if (!head || head->IsDestructed() || !head->IsHandOver() || !head->PopupObj()->IsActiveSelf())
            continue;
        shown.at(count++) = head;
        // A higher sibling index is drawn later and so lies on top. With heads at 2 and 5, the one
        // at 5 keeps its hint and the one at 2 has it covered.
        if (!top || top->PopupObj()->SiblingIndex() < head->PopupObj()->SiblingIndex())
            top = head;
    }
    for (std::size_t index = 0; index < count; ++index)
        shown.at(index)->SetHintCovered(shown.at(index) != top);
}

bool UIMan::HandOverAhead() const
{
    if (!mShowPopups)
        return false;
    // Null also when the overlay's root is gone; then nothing can cover a popup.
    const Node* overlay = mOverlayPanel && mOverlayPanel->ObjT() ? mOverlayPanel->ObjT().Get() : nullptr;
    for (const PopupQueue& queue : mPopups) {
        const UIPopup* head = queue.empty() ? nullptr : queue.front().get();
        if (!head || head->IsDestructed() || !head->PopupObj() || !head->IsHandOver())
            continue;
        // One that waits comes up over everything; one that a screen opened since covers waits for that screen.
        const Node& root = *head->PopupObj();
        // With the overlay at 4, an active popup at 6 counts and one at 3 does not. An inactive
        // one counts wherever it lies.
        if (!root.IsActiveSelf() || !overlay || overlay->SiblingIndex() < root.SiblingIndex())
            return true;
    }
    return false;
}

void UIMan::PopupNext(PopupType type)
{
    // Removes destructed popups from anywhere in the queue, not just the front. The music check
    // below relies on this having run, since it asks whether the queue is empty.
    std::erase_if(Queue(type), [](const auto& popup) { return popup->IsDestructed(); });
    if (type != PopupType::Rewards)
        return;

    constexpr float kFade = AudioManager::kFadeTime;
    if (PopupTypeShowing(type)) {
        AudioManager::self->PlayRandomMusic("ChestOpenMusic", kFade, kFade,
                                            TeachingMomentsManager::self->IsExecuting());
    } else {
        const Panel* overlay = OverlayPanel();
        // No rewards are left, so the music is muffled on behalf of the overlay, or with null when
        // there is none.
        AudioManager::self->MuffleMusic(overlay ? &typeid(*overlay) : nullptr, kFade);
        AudioManager::self->ReEvaluateInGameMusic();
    }
}

void UIMan::ClearMenuPopups()
{
    ClearPopups(PopupType::Menu, 0);
}

void UIMan::ClearRewardPopups(int leaveAliveNum)
{
    ClearPopups(PopupType::Rewards, leaveAliveNum);
}

void UIMan::ClearPopups(PopupType type, int leaveAliveNum)
{
    // Destructs from the front: five popups with 2 to leave lose the three oldest. A negative
    // number counts as 0. The size is read again on each pass, so the loop ends only if Destruct
    // takes the popup out of the queue.
    while (std::ssize(Queue(type)) > std::max(leaveAliveNum, 0))
        Queue(type).front()->Destruct();
}
