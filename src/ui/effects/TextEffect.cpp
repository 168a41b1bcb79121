/*
 * Moves a text along its node's own y axis and fades it by the time it has left. Spawn sets speed,
 * colour, scale and fade mode before it hands the text to the world. FixedUpdate then lowers the
 * duration and derives position and alpha from it, until it marks the text dead.
 */
#include "ui/effects/TextEffect.h"

#include "battle/flow/World.h"
#include "engine/widgets/Canvas.h"
#include "ui/UIMan.h"

namespace {

/// World units to a unit of the text's own rectangle.
constexpr float kBaseScale = 0.1f;
constexpr int kTopOrder = 999;

} // namespace

TextEffect::TextEffect(const std::string& text, Vec3 pos) : Effect("Effects/Text", pos)
{
    mDuration = kDuration;
    if (!mT)
        return;
    mT->SetParent(UIMan::self->WorldCanvasT(), Keep::World);
    mText = mT->GetInChildren<Text>();
    mText->SetText(text);
    mCanvas = mT->Get<Canvas>();
}

std::shared_ptr<TextEffect> TextEffect::Spawn(const std::string& text, Vec3 pos, float velY, Color color,
                                              float sizeScale, bool waitFade)
{
    auto effect = std::make_shared<TextEffect>(text, pos);
    effect->mVelY = velY;
    effect->mColor = color;
    effect->mWaitToFade = waitFade;
    if (effect->mT) {
        effect->SetScale(sizeScale * kBaseScale);
        effect->mText->SetColor(color);
        // A spare copy may come from a figure with a gradient.
        effect->mText->SetGradient(std::nullopt);
    }
    // A text without a node is handed over too; its first FixedUpdate marks it dead.
    World::self->AddEffect(effect);
    return effect;
}

std::shared_ptr<TextEffect> TextEffect::Spawn(const std::string& text, Vec3 pos, float velY, Color color,
                                              Color gradTopLeft, Color gradTopRight, Color gradBotLeft,
                                              Color gradBotRight, float sizeScale, bool waitFade)
{
    std::shared_ptr<TextEffect> effect = Spawn(text, pos, velY, color, sizeScale, waitFade);
    effect->SetGradient({gradTopLeft, gradTopRight, gradBotLeft, gradBotRight});
    return effect;
}

void TextEffect::SetGradient(const TextGradient& gradient)
{
    if (mText)
        mText->SetGradient(gradient);
}

void TextEffect::SetAuto()
{
    // The world gets a plain pointer. FixedUpdate calls Kill at the end of the text's life to take
    // it off the list again.
    World::self->AddAutoAttackEffect(this);
}

void TextEffect::FadeAway()
{
    // The figures that are pushed up take its place at once, so it must not linger under them.
    mDuration = std::min(mDuration, kFadeAwaySeconds);
    // The next step computes the alpha anew. Against the whole default lifetime of 1.5 s, the 0.05
    // s left gives 0.03 at most.
    mWaitToFade = false;
    if (mText)
        mText->SetColor(mColor.WithAlpha(0));
}

void TextEffect::Kill()
{
    if (World::self)
        World::self->RemoveAutoAttackEffect(this);
}

void TextEffect::Die()
{
    GiveBackOrDestroy();
    mText = nullptr;
    mCanvas = nullptr;
}

float TextEffect::Alpha() const
{
    // With a lifetime of 1.5 s and a fade percent of 0.5, a waiting text fades over 0.75 s: 1 s
    // left is clamped to alpha 1, and 0.3 s left gives 0.4.
    const float fadeSeconds = mWaitToFade ? mStartDuration * mFadePercent : mStartDuration;
    return Clamp01(mDuration / fadeSeconds);
}

void TextEffect::FixedUpdate()
{
    mDuration -= Time::Delta();
    if (mDuration <= 0 || !mT || !mText) {
        mIsDead = true;
        Kill();
        return;
    }

    mT->SetPosition(mT->Position() + mT->Rotation() * Vec3(0, Time::Delta() * mVelY, 0));
    mText->SetColor(mColor.WithAlpha(Alpha()));
    if (mCanvas)
        mCanvas->SetSortingOrder(mStayOnTop ? kTopOrder : mT->SiblingIndex());
}
