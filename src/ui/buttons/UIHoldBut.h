#pragma once

#include "ui/buttons/UIBut.h"

/// A button that repeats while it is held. A tap reports Down, Up and Click; a hold Down, DownLong, Hold again and
/// again, and Click; sliding off before DownLong reports Cancel.
class HoldBut : public TintedBut {
public:
    enum class kState { Down, DownLong, Hold, Up, Cancel, Click };

    /// The seconds from the press to DownLong, and between two Holds.
    void SetTimer(float downTime) { mTimer = downTime; }
    void SetHoldWaitTime(float time) { mHoldWaitTime = time; }
    /// The event of the last press.
    const PointerEvent& GetData() const { return mDownData; }

    /// Ends the press and reports Cancel.
    void Cancel();
    /// Ends the press so that nothing more is reported for it.
    void Stop();

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

protected:
    void OnUpdate() override;
    void OnDisable() override { Cancel(); }

    /// Reports to a callback that takes the button as its own class.
    template <class But>
    void Listen(But& but, std::function<void(But&, kState)> callback, std::any userData)
    {
        mUserData = std::move(userData);
        mFunc = nullptr;
        if (callback)
            mFunc = std::bind_front(std::move(callback), std::ref(but));
    }

    bool mExecuteClickFunc = true;

private:
    void Report(kState state);
    void EndPress();

    std::function<void(kState)> mFunc;
    PointerEvent mDownData;
    double mDownTime = 0;
    float mTimer = 0.4f;
    double mHoldTimer = 0;
    float mHoldWaitTime = 0.25f;
    bool mIsDown = false;
    bool mIsHolding = false;
    bool mShouldClick = false;
};

/// The hold button of level-ups and hero cards.
class UIHoldBut : public HoldBut {
public:
    using func = std::function<void(UIHoldBut& but, kState state)>;

    void SetFunc(func callback, std::any userData = {});
    /// Whether Click is reported.
    bool ExecuteClickFunc() const { return mExecuteClickFunc; }
    void SetExecuteClickFunc(bool execute) { mExecuteClickFunc = execute; }
};

/// A hold button on a card that is dragged: meanwhile it lets the pointer through to the drop targets beneath it.
class UIHoldButDrag : public HoldBut, public DragHandler, public EndDragHandler {
public:
    using func = std::function<void(UIHoldButDrag& but, kState state)>;

    void SetFunc(func callback, std::any userData = {});

    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
};
