#pragma once

#include "app/Prelude.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Image;
class ParticleSystem;
class Text;
} // namespace engine
class Banner;

/// One entry of the ability banner: an ability's name beside its hero's picture.
class BannerAttack : public Component {
public:
    void InitBannerAttack(Banner& banner, const std::string& attackName, SpritePtr heroSprite,
                          const Ref<Node>& particle);
    /// Makes room for a newer entry.
    void Move();
    void AnimOut();

    void Bind(Fields& f) override;

    // Called by the entry's animation.
    void StartParticle();
    void EndAttack();

protected:
    void OnUpdate() override;

private:
    Ref<Animator> mAnim;
    Ref<Banner> mBanner;
    Ref<engine::Text> mText;
    Ref<engine::Text> mShadowText;
    Ref<engine::Image> mImage;
    /// The backing that a pushed entry stands on, when the template has one.
    Ref<engine::Image> mPlate;
    float mTextAlpha = 1;
    float mSpriteAlpha = 1;
    float mPlateAlpha = 0;
    bool mIsEnding = false;
    bool mHasEnded = false;
    float mTimer = 0;
    int mMovements = 0;
};

/// The strip that sweeps across the battle when abilities are used, and fades once all its entries have been shown.
class Banner : public Tracked {
public:
    explicit Banner(Ref<Node> bannerObj);

    void Update();
    void Destroy();
    void AddBannerAttack(const std::string& text, SpritePtr heroImg, const Ref<Node>& particle);
    /// One more entry has been shown.
    void EndBanner();
    bool IsEnding() const { return mIsEnding; }
    const Ref<Node>& BannerObj() const { return mBannerObj; }

private:
    Ref<Node> mBannerObj;
    Ref<engine::Image> mBannerImg;
    Ref<engine::Image> mSmallerBannerImg;
    Ref<Animator> mBannerAnim;
    Color mBannerColor;
    Color mSmallerBannerColor;
    std::vector<Ref<BannerAttack>> mAttacks;
    std::size_t mEndedAttacks = 0;
    std::vector<Ref<engine::ParticleSystem>> mParticles;
    bool mIsEnding = false;
    float mTimer = 0;
    float mTimeout = 0;
};

/// Owns the one ability banner.
class BannerMan : public Tracked {
public:
    static inline Ref<BannerMan> self;

    void Init();
    Banner* InitBanner(Ref<Node> bannerObj);
    bool HasBanner() const { return mBanner != nullptr; }
    Banner* GetBanner() const { return mBanner.get(); }
    void BannerManUpdate();
    void BannerEnd() { mBanner.reset(); }

private:
    std::shared_ptr<Banner> mBanner;
};
