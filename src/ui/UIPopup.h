#pragma once

#include "app/Prelude.h"

namespace engine {
class Button;
class RectTransform;
class Text;
} // namespace engine

/// A dialog or toast. It is created hidden and queued by its type; the UI manager shows the head of each queue.
/// A button on the template's root closes it. It lives to the end of the frame in which it is destructed.
class UIPopup : public Tracked, public std::enable_shared_from_this<UIPopup> {
public:
    enum class kPopupType { Menu, Notification, Rewards, Error };
    /// Where the popup slides in from.
    enum class kScreenSide { Top, Right, Bottom, Left, None };
    /// Gets the name of the clicked button's node.
    using func = std::function<void(const std::string& name)>;

    /// Queues a popup over an instantiated template; none when obj is missing.
    static Ref<UIPopup> Create(const Ref<Node>& obj, kPopupType type, kScreenSide screenSide = kScreenSide::None,
                               bool showHandPointer = false);
    /// The same over a new copy of the template "UI/Popups/" + name.
    static Ref<UIPopup> Load(std::string_view name, kPopupType type, kScreenSide screenSide = kScreenSide::None,
                             bool showHandPointer = false);

    UIPopup(const Ref<Node>& obj, kScreenSide screenDirection);

    /// Raised as the popup closes, while its root still stands: the last moment at which its nodes can be changed.
    Event<UIPopup&> Closing;
    /// Raised once the popup has closed and its root is gone.
    Event<UIPopup&> Destructed;

    /// Closes the popup, shown or still waiting; a second call does nothing.
    void Destruct();
    bool IsDestructed() const { return mIsDestructed; }

    /// Sends the clicks of all the buttons that the popup has now, except its root's, to the callback.
    void SetButtonFunc(func callback, bool selfDestruct);
    void SetExitBut(std::string_view path);
    /// Also removes the button's other listeners.
    void SetExitButton(const Ref<Button>& button);
    /// Lets an upward swipe on the root close the popup, as every toast does.
    void CloseOnSwipeUp();

    // Both timers run only while the popup is shown.
    void SetAutoCloseTime(float time) { mAutoCloseTime = time; }
    void SetIgnoreTime(float time) { mIgnoreTime = time; }
    /// The button becomes interactable once the ignore time is over.
    void AddIgnoreButton(const Ref<Button>& button);
    /// The text counts down the auto-close time.
    void SetTimerText(const Ref<Text>& text);
    /// Until it is shown, the popup waits at the head of its queue, its times untouched, until the condition holds;
    /// the popups behind it in its queue wait with it.
    void ShowOnlyWhen(std::function<bool()> condition) { mShowWhen = std::move(condition); }

    bool FreezeGame() const { return mFreezeGame; }
    /// True freezes the battle from now until the popup is destructed.
    void SetFreezeGame(bool freeze);

    // These skip what the template lacks. In a text, a backslash followed by "n" breaks the line.
    void SetText(std::string_view text, std::string_view objName);
    void SetText(std::string_view text, const Ref<Node>& objT);
    void SetSprite(SpritePtr sprite, std::string_view objName);
    void SetSprite(SpritePtr sprite, std::string_view objName, const Ref<Node>& parent);
    void SetActive(bool b, std::string_view objName);
    Ref<Node> Find(std::string_view name) const;

    void EnableGearPopupHandPointer();
    void DisableGearPopupHandPointer();
    void EnableChestDetailsPopupHandPointer();
    void DisableChestDetailsPopupHandPointer();
    void DisableCloseButton();

    const Ref<Node>& PopupObj() const { return mPopupObj; }
    Ref<RectTransform> RT() const;

    /// A hand-over screen (a reward card, a chest reveal, a fanfare) asks for a tap through its root's child "Hint".
    bool IsHandOver() const;
    /// Hides the hint while another hand-over is drawn over this one, and brings it back once this one is on top.
    /// A hint that the popup's maker switched off stays off.
    void SetHintCovered(bool covered);

private:
    friend class UIMan;

    /// Not shown yet, and told to wait.
    bool Waits() const { return !mPopupOpenTime && mPopupObj && mShowWhen && !mShowWhen(); }
    void Show();
    void FrameUpdate();
    void UpdateAutoClose(float deltaTime);
    void UpdateIgnoreTime(float deltaTime);
    void SetAnim(float time, Vec2 start, Vec2 end);
    void UpdateAnim(float deltaTime);
    void OnButton(const std::string& name, bool selfDestruct);
    void OnExitButton();

    func mFunc;
    Ref<Node> mPopupObj;
    Ref<Button> mExitBut;
    /// The tap hint of a hand-over screen, looked up once: the queues ask for it every frame.
    Ref<Node> mHint;
    float mAutoCloseTime = 0;
    float mIgnoreTime = 0;
    std::vector<Ref<Button>> mIgnoreButs;
    /// Negative while no slide-in runs.
    float mAnimTime = -1;
    float mAnimEndTime = 0;
    Vec2 mAnimStartPos{};
    Vec2 mAnimEndPos{};
    Ref<Text> mTimerText;
    std::function<bool()> mShowWhen;
    kPopupType mType = kPopupType::Menu;
    bool mFreezeGame = false;
    bool mIsDestructed = false;
    /// The hint was switched off for being covered, and is to come back.
    bool mHintCovered = false;
    std::string mMetricsPopupName;
    std::optional<DateTime> mPopupOpenTime;
};
