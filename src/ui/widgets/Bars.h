#pragma once

#include "app/Prelude.h"

namespace engine {
class Image;
class RectTransform;
class Text;
} // namespace engine

/// A bar made from a template with a filled image "Bar" and perhaps a label "Text", which starts out hidden.
class UIBar : public Tracked {
public:
    virtual ~UIBar() = default;

    /// Instantiates "UI/" + resName under uiT.
    virtual void Init(const Ref<Node>& uiT, std::string_view resName);
    void Destruct();

    void Set(float percent, const std::string& text);
    void Set(float percent);
    void Set(const std::string& text);

    const Ref<Node>& Obj() const { return mObj; }

private:
    Ref<Node> mObj;
    Ref<Image> mBarImage;
    Ref<Text> mBarText;
};

/// Eases an image's fill from one fraction to another and then calls back.
class UIBarFill : public Component {
public:
    void Activate(float startPercent, float endPercent, float time);
    void SetEndFunction(std::function<void()> func) { mEndFunction = std::move(func); }

    void Bind(Fields& f) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    Ref<Image> mFillBar;
    bool mIsFilling = false;
    float mStartPercent = 0;
    float mEndPercent = 1;
    float mLerpTime = 1;
    float mTimer = 0;
    std::function<void()> mEndFunction;
};

/// A bar that fills as a blocker slides off it to the right.
class MaskedBar : public Component {
public:
    float MinValue = 0;
    float Value = 0;
    float MaxValue = 100;
    /// In percent.
    float FillAmount = 0;

    void SetFill(float value, float max, float min);
    /// Takes a fraction from 0 to 1.
    void SetFill(float percent) { SetFill(percent * 100, 100, 0); }

    void Bind(Fields& f) override;

private:
    /// The part of the bar's width that the blocker travels.
    float mFullPercent = 0.9f;
    Ref<RectTransform> mBar;
    Ref<RectTransform> mBlocker;
};
