#pragma once

#include "battle/flow/Effect.h"
#include "engine/widgets/Text.h"

namespace engine {
class Canvas;
}

/// A text on the world canvas that rises, fades and dies: damage figures and the like.
class TextEffect : public Effect {
public:
    static constexpr float kDuration = 1.5f;
    /// How long a figure that has to make room lives on, unseen.
    static constexpr float kFadeAwaySeconds = 0.05f;

    /// Makes a text and hands it to the world. With waitFade it fades only in the last part of its life.
    static std::shared_ptr<TextEffect> Spawn(const std::string& text, Vec3 pos, float velY, Color color,
                                             float sizeScale, bool waitFade);
    static std::shared_ptr<TextEffect> Spawn(const std::string& text, Vec3 pos, float velY, Color color,
                                             Color gradTopLeft, Color gradTopRight, Color gradBotLeft,
                                             Color gradBotRight, float sizeScale, bool waitFade);

    TextEffect(const std::string& text, Vec3 pos);

    /// Unlike SetDuration, this also changes the lifetime that the fade is measured against.
    void SetTextDuration(float seconds) { mStartDuration = mDuration = seconds; }
    void SetColor(Color color) { mColor = color; }
    void SetGradient(const TextGradient& gradient);
    /// The last part of the lifetime, from 0 to 1, in which a waiting text fades.
    void SetFadePercent(float percent) { mFadePercent = Clamp01(percent); }
    void StayOnTop(bool b) { mStayOnTop = b; }
    /// Is no longer seen from now on, and dies within kFadeAwaySeconds at most.
    void FadeAway();
    /// Has the world stack this text with the other auto-attack texts.
    void SetAuto();

    void SetSorting(int /*sortOrder*/) override {}
    void Die() override;
    /// Only takes the text off the auto-attack list; it runs on.
    void Kill() override;
    void FixedUpdate() override;

private:
    float Alpha() const;

    Ref<Text> mText;
    /// Its own, which places it in the drawing order.
    Ref<engine::Canvas> mCanvas;
    float mVelY = 0;
    Color mColor;
    float mStartDuration = kDuration;
    bool mWaitToFade = false;
    float mFadePercent = 0.5f;
    bool mStayOnTop = false;
};
