/*
 * Loops through the offered sales, sliding the old banner out while the next one slides in.
 * OnStart loads the sale ids and starts the first slide; OnUpdate then runs Slide until both
 * banners have arrived, holds the new one for a while and calls Advance. A swipe ends in the same
 * Advance, so both share the index, the direction and the state. The index moves on before the new
 * banner is made.
 */
#include "store/banners/SalesPopup.h"

#include "app/OperationsManager.h"
#include "content/Locale.h"
#include "engine/widgets/RectTransform.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "platform/Preferences.h"
#include "store/banners/SaleBanners.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/PopupOperations.h"
#include "ui/UIMan.h"

REGISTER_COMPONENT(SalesPopup, RectTransform);

void SalesPopup::Bind(Fields& f)
{
    f("m_BannerArea", m_BannerArea);
    f("m_CloseButton", m_CloseButton);
    f("m_TitleText", m_TitleText);
    f("m_CountText", m_CountText);
    f("m_DoNotShowAgainUntilTomorrow", m_DoNotShowAgainUntilTomorrow);
    f("m_Swipe", m_Swipe);
    f("m_LockThreshold", m_LockThreshold);
    f("m_MoveSpeed", m_MoveSpeed);
    f("m_HoldDuration", m_HoldDuration);
}

void SalesPopup::OnStart()
{
    SetUpControls();
    LoadTemplates();
    LoadQualifiedSalesKeys();
    UpdateSalesCount();
    MoveCurrent();
}

void SalesPopup::SetUpControls()
{
    m_TitleText->SetText(Locale::self->GetString(LocaleIds::kStrings::Shop_Tab_Offers));
    m_CloseButton->onClick.Clear();
    m_CloseButton->onClick.Add([] { SalesManager::self->DestroySalesPopup(); });

    Toggle& toggle = *m_DoNotShowAgainUntilTomorrow;
    // The old handlers go first and the new one is added after SetIsOn, so that showing the stored
    // choice cannot write today's date into the preference.
    toggle.onValueChanged.Clear();
    toggle.SetIsOn(!platform::Preferences::GetString(kDoNotShowPreference).empty());
    toggle.onValueChanged.Add([](bool isOn) {
        platform::Preferences::SetString(kDoNotShowPreference, isOn ? Time::LocalNow().ToString("yyyy-MM-dd") : "");
    });
    SaleBanners::SetText(toggle.GetNode(), "Label", Locale::self->GetString(LocaleIds::kStrings::Login_Offers_NoShow));

    if (m_Swipe)
        m_Swipe->SetSwipeFunc(Guard(this, &SalesPopup::OnSwipe));
}

void SalesPopup::LoadTemplates()
{
    mSaleTemplate = Gfx::Load<Node>(SaleBanners::kSaleTemplate);
    mFirstTimeBuyerTemplate = Gfx::Load<Node>(SaleBanners::kFirstTimeBuyerTemplate);
}

void SalesPopup::LoadQualifiedSalesKeys()
{
    mQualifiedSalesKeys = SalesManager::self->OfferedSaleIds();
    mQualifiedSalesIndex = 0;
}

void SalesPopup::RemoveSale(int saleId)
{
    std::erase(mQualifiedSalesKeys, saleId);
}

// None when the list is empty or has become too short for the index, since RemoveSale erases ids
// and leaves the index as it is.
std::optional<int> SalesPopup::CurrentSaleId() const
{
    const bool isListed = mQualifiedSalesIndex < std::ssize(mQualifiedSalesKeys);
    return isListed ? std::optional(mQualifiedSalesKeys[mQualifiedSalesIndex]) : std::nullopt;
}

void SalesPopup::UpdateSalesCount()
{
    if (m_CountText)
        m_CountText->SetText(Format("{0}/{1}", mQualifiedSalesIndex + 1, mQualifiedSalesKeys.size()));
}

void SalesPopup::MoveCurrent()
{
    if (!CurrentSaleId())
        return;
    CreateNextBanner();
    mState = State::Moving;
}

void SalesPopup::OnSwipe(kSwipeDir direction)
{
    // A tap is handled before the check for a slide. In mid-slide it opens the sale that is coming
    // in, as the index already points to it.
    if (direction == kSwipeDir::Click)
        return OnBannerClicked();
    // A second move during a slide would overwrite mNextBanner and leave the half-way banner with
    // nothing to destroy it.
    if (mState == State::Moving || (direction != kSwipeDir::Left && direction != kSwipeDir::Right))
        return;
    mDirection = direction == kSwipeDir::Left ? Direction::Forward : Direction::Backward;
    Advance();
}

void SalesPopup::Advance()
{
    // Without this, OnUpdate would call Advance again while the banners slide. With a single sale
    // nothing moves, and its banner stays with no hold pending.
    m_HoldStartTime.reset();
    if (mQualifiedSalesKeys.size() >= 2)
        mDirection == Direction::Forward ? MoveNext() : MovePrevious();
}

void SalesPopup::MoveNext()
{
    mQualifiedSalesIndex = (mQualifiedSalesIndex + 1) % static_cast<int>(mQualifiedSalesKeys.size());
    SetupNextState(-1);
}

void SalesPopup::MovePrevious()
{
    const auto count = static_cast<int>(mQualifiedSalesKeys.size());
    // Adding count keeps the sum from going negative: with 3 sales, index 0 gives (0 + 3 - 1) % 3
    // = 2.
    mQualifiedSalesIndex = (mQualifiedSalesIndex + count - 1) % count;
    SetupNextState(+1);
}

void SalesPopup::SetupNextState(int direction)
{
    mCurrentExitPosition = {RT().Width() * static_cast<float>(direction), 0};
    UpdateSalesCount();
    MoveCurrent();
}

void SalesPopup::CreateNextBanner()
{
    if (!mSaleTemplate)
        return;
    const int saleId = *CurrentSaleId();
    if (saleId == SalesManager::kFirstTimeBuyerSale) {
        mNextBanner = mFirstTimeBuyerTemplate->Clone(m_BannerArea);
        SaleBanners::SetFirstTimeBuyerText(*mNextBanner);
    } else {
        mNextBanner = mSaleTemplate->Clone(m_BannerArea);
        SaleBanners::SetTitle(*mNextBanner, saleId);
        SaleBanners::SetPicture(mNextBanner, saleId);
    }
    // OnUpdate parses this name to refresh the countdown. The index would not do, as during a
    // slide it belongs to the incoming banner.
    mNextBanner->SetName(std::to_string(saleId));
    SaleBanners::SetCountdown(*mNextBanner, saleId);
    mNextBanner->Get<RectTransform>()->SetAnchoredPosition(CalculateNextBannerPosition());
}

Vec2 SalesPopup::CalculateNextBannerPosition() const
{
    // The side opposite to the exit: at a width of 800, a forward move takes the new banner from
    // 800 to 0 and the old one from 0 to -800.
    return {mDirection == Direction::Forward ? RT().Width() : -RT().Width(), 0};
}

void SalesPopup::OnUpdate()
{
    if (const auto saleId = mCurrentBanner ? ParseNumber<int>(mCurrentBanner->Name()) : std::nullopt)
        SaleBanners::SetCountdown(*mCurrentBanner, *saleId);
    if (mState == State::Moving)
        Slide();
    if (m_HoldStartTime && Time::Real() - *m_HoldStartTime > m_HoldDuration)
        Advance();
}

void SalesPopup::Slide()
{
    // Kept in a variable so that both banners move in each frame, whichever arrives first.
    const bool oldHasLeft = MoveBanner(mCurrentBanner, mCurrentExitPosition);
    if (!MoveBanner(mNextBanner, {0, 0}) || !oldHasLeft)
        return;
    if (mCurrentBanner)
        mCurrentBanner->Destroy();
    mCurrentBanner = std::exchange(mNextBanner, nullptr);
    mState = State::Idle;
    m_HoldStartTime = Time::Real();
}

bool SalesPopup::MoveBanner(const Ref<Node>& banner, Vec2 destination) const
{
    // A missing banner counts as arrived, which lets the first slide end although there is no old
    // banner.
    if (!banner)
        return true;
    RectTransform& rect = *banner->Get<RectTransform>();
    const Vec2 position = rect.AnchoredPosition();
    const bool arrived = glm::distance(position, destination) <= m_LockThreshold;
    // Each step is a share of the remaining way, so the threshold is what ends the slide. At 600
    // units, speed 2 and a frame of 0.02 s, the step is 24 units.
    rect.SetAnchoredPosition(arrived ? destination : Lerp(position, destination, Time::Delta() * m_MoveSpeed));
    return arrived;
}

void SalesPopup::OnBannerClicked()
{
    // The store is closed to a player who has its lesson ahead, as the gem buttons say.
    if (TeachingMomentsManager::self->CanRunRewardsLesson()) {
        OperationsManager::self->Enqueue<ErrorPopupOperation>("Error",
                                                              LocaleIds::kStrings::TeachingMoment_StoreLockError);
        return SalesManager::self->DestroySalesPopup();
    }
    // Read while the popup still exists. Without a current sale it is 0, and the popup just
    // closes.
    const int saleId = CurrentSaleId().value_or(0);
    // Gone first, so that the shop can open the sale's own popup.
    SalesManager::self->DestroySalesPopup();
    if (saleId > 0) {
        const int tab = saleId == SalesManager::kFirstTimeBuyerSale ? kShopGemsTab : kShopOffersTab;
        UIMan::self->SetOverlayState(UIMan::kState::Shop, tab, saleId);
    }
}
