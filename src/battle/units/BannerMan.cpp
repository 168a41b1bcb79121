/*
 * Shows used abilities as entries on one strip, then fades and removes it. AddBannerAttack puts in
 * a new entry and pushes the earlier ones along; each entry's animation reports its end through
 * EndAttack, and the strip begins to fade when as many ends as entries have been counted.
 * BannerManUpdate must run every frame, because it drives the fade, the timeout and the release.
 */
#include "battle/units/BannerMan.h"

#include "app/LogManager.h"
#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

namespace {

constexpr float kEntryFadeTime = 0.5f;
constexpr float kBannerFadeTime = 1;
constexpr float kBannerEndTime = 1.5f;
// Measured from the banner's creation. New entries do not extend it, so a strip whose animations
// never report their end still goes away.
constexpr float kBannerTimeout = 10;
constexpr int kLastMove = 5;

} // namespace

REGISTER_COMPONENT(BannerAttack);

void BannerAttack::Bind(Fields& f)
{
    f.Method("StartParticle", [this] { StartParticle(); });
    f.Method("EndAttack", [this] { EndAttack(); });
}

// Must run before Move, AnimOut or the animation callbacks, which use the parts found here.
void BannerAttack::InitBannerAttack(Banner& banner, const std::string& attackName, SpritePtr heroSprite,
                                    const Ref<Node>& particle)
{
    Node& obj = GetNode();
    mAnim = obj.Get<Animator>();
    mBanner = &banner;
    mText = obj.Find<Text>("Text");
    mShadowText = obj.Find<Text>("Shadow");
    mImage = obj.Find<Image>("Image");
    mPlate = obj.TryFind<Image>("Plate");
    mText->SetText(attackName);
    mShadowText->SetText(attackName);
    mImage->SetSprite(std::move(heroSprite));

    if (particle) {
        obj.Find("BannerParticle")->Destroy();
        // The clone takes the old name because StartParticle looks the particle up by it.
        particle->Clone(&obj)->SetName("BannerParticle");
    }
    obj.SetParent(banner.BannerObj(), Keep::Local);
    banner.BannerObj()->SetActive(true);
}

void BannerAttack::Move()
{
    // Fires Move1 to Move5; later pushes leave the entry where it is.
    if (++mMovements <= kLastMove)
        mAnim->SetTrigger(Format("Move{0}", mMovements));
}

void BannerAttack::StartParticle()
{
    GetNode().Find("BannerParticle")->SetActive(true);
}

void BannerAttack::EndAttack()
{
    // Counts an entry once, even if its animation fires the event again.
    if (!std::exchange(mHasEnded, true) && mBanner)
        mBanner->EndBanner();
}

void BannerAttack::AnimOut()
{
    mTextAlpha = mText->GetColor().a;
    mSpriteAlpha = mImage->GetColor().a;
    mPlateAlpha = mPlate ? mPlate->GetColor().a : 0;
    // A running animator could overwrite the alphas that OnUpdate sets from now on.
    mAnim->SetEnabled(false);
    mIsEnding = true;
}

void BannerAttack::OnUpdate()
{
    if (!mIsEnding)
        return;
    mTimer += Time::Delta();
    // Scales the alphas saved by AnimOut, so the fade starts without a jump: after 0.2 s, 0.6 is
    // left and a saved 0.8 becomes 0.48.
    const float left = 1 - Clamp01(mTimer / kEntryFadeTime);
    mImage->SetAlpha(mSpriteAlpha * left);
    mText->SetAlpha(mTextAlpha * left);
    mShadowText->SetAlpha(mTextAlpha * left);
    if (mPlate)
        mPlate->SetAlpha(mPlateAlpha * left);
}

// Members are initialised in the order of their declaration, so mBannerObj must stay declared
// before the images, and the images before their colours.
Banner::Banner(Ref<Node> bannerObj)
    : mBannerObj(std::move(bannerObj)), mBannerImg(mBannerObj->Get<Image>()),
      mSmallerBannerImg(mBannerObj->Find<Image>("SmallerBG")), mBannerAnim(mBannerObj->Get<Animator>()),
      mBannerColor(mBannerImg->GetColor()), mSmallerBannerColor(mSmallerBannerImg->GetColor())
{
    for (const Node* child : mBannerObj->Children()) {
        if (const Ref<ParticleSystem> particles = child->Get<ParticleSystem>())
            mParticles.push_back(particles);
    }
    mBannerObj->SetParent(&UIMan::self->BGCanvas()->GetNode(), Keep::Local);
}

void Banner::AddBannerAttack(const std::string& text, SpritePtr heroImg, const Ref<Node>& particle)
{
    if (mIsEnding)
        return;
    const Ref<BannerAttack> entry = Gfx::Load("UI/Banner/BannerAttack")->Get<BannerAttack>();
    entry->InitBannerAttack(*this, text, std::move(heroImg), particle);
    // Done before the new entry joins the list, so that it keeps the front place. When a third
    // arrives, the first gets Move2 and the second Move1.
    for (const auto& earlier : mAttacks)
        earlier->Move();
    mAttacks.push_back(entry);
}

void Banner::EndBanner()
{
    // With three entries the first two calls return here and the third starts the fade.
    if (++mEndedAttacks < mAttacks.size() || mIsEnding)
        return;
    for (const auto& entry : mAttacks)
        entry->AnimOut();
    mBannerAnim->SetTrigger("End");
    mTimer = 0;
    mIsEnding = true;
    for (const auto& particles : mParticles)
        particles->Stop();
}

void Banner::Update()
{
    mTimeout += Time::Delta();
    if (mTimeout > kBannerTimeout || !mBannerObj)
        return Destroy();
    if (!mIsEnding)
        return;

    mTimer += Time::Delta();
    const float alpha = 1 - Clamp01(mTimer / kBannerFadeTime);
    mBannerImg->SetColor(mBannerColor.WithAlpha(alpha));
    mSmallerBannerImg->SetColor(mSmallerBannerColor.WithAlpha(alpha));
    // The strip is invisible after 1 s but stays until 1.5 s.
    if (mTimer > kBannerEndTime)
        Destroy();
}

void Banner::Destroy()
{
    if (mBannerObj)
        mBannerObj->Destroy();
    // Last, because it releases this banner.
    BannerMan::self->BannerEnd();
}

void BannerMan::Init()
{
    if (self)
        LogManager::Info(LogTypes::UI, "Banner Manager:Init exists.");
    else
        self = this;
}

// The manager keeps ownership; the pointer is good until BannerEnd or the next InitBanner.
Banner* BannerMan::InitBanner(Ref<Node> bannerObj)
{
    mBanner = std::make_shared<Banner>(std::move(bannerObj));
    return mBanner.get();
}

void BannerMan::BannerManUpdate()
{
    // The copy keeps the banner alive until Update returns, although Destroy releases the
    // manager's own pointer in the middle of it.
    if (const auto banner = mBanner)
        banner->Update();
}
