#pragma once

#include "ui/buttons/UIBut.h"

/// A button without a look that reports a long press once. A tap reports Up twice: for the release and the click.
class UITimedBut : public DataBut {
public:
    enum class kState { Down, DownLong, Up, Cancel };
    using func = std::function<void(UITimedBut& but, kState state)>;

    void SetFunc(func callback, std::any userData = {});
    void SetTimer(float downTime) { mTimer = downTime; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

protected:
    void OnUpdate() override;

private:
    void Report(kState state);

    double mDownTime = 0;
    float mTimer = 0.4f;
    bool mIsDown = false;
    func mFunc;
};

/// A long-press button that can show a small detail object for a moment.
class UITimedPopupBut : public DataBut {
public:
    enum class kState { Down, DownLong, Up, Cancel, PopupDown };
    /// The name is that of the detail object's clicked button with PopupDown, and otherwise empty.
    using func = std::function<void(UITimedPopupBut& but, kState state, const std::string& name)>;

    void SetFunc(func callback, std::any userData = {});
    /// Puts obj under parent until its time is up or this button is disabled.
    void SetPopupObj(const Ref<Node>& obj, const Ref<Node>& parent);

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

protected:
    void OnUpdate() override;
    void OnDisable() override { DestroyPopupObj(); }

private:
    void Report(kState state, const std::string& name = {});
    void OnPopupBut(UIBut& but, bool down);
    void DestroyPopupObj();

    double mDownTime = 0;
    bool mIsDown = false;
    Ref<Node> mPopupObj;
    double mPopTime = 0;
    func mFunc;
};
