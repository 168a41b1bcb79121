/*
 * Runs a strip of banners cloned one at a time from the templates in m_Banners. OnStart adds a
 * template for the qualified sales, tops the list up, drops what is spent and shows the first
 * banner. After that either CountTime or a swipe calls _Move, which picks the next filled entry
 * and makes the incoming clone; OnUpdate slides both clones until _EndMoving makes the incoming
 * one current. The node's name ties it all together: it tells which sale or special banner a clone
 * stands for, and it is what the shop gets on a tap.
 */
#include "store/banners/StoreBannerManager.h"

#include "app/Game.h"
#include "content/Locale.h"
#include "engine/render/Screen.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "profile/UserData.h"
#include "screens/shop/ShopPanel.h"
#include "store/banners/SaleBanners.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

REGISTER_COMPONENT(StoreBannerManager);

namespace {

using kBanners = StoreBannerManager::kBanners;

constexpr std::string_view kSalePrefix = "sale_";
/// A special banner without a name of its own, and the sale that it stands for.
constexpr auto kSale14Banner = static_cast<kBanners>(6);
constexpr int kSale14 = 14;

std::optional<int> SaleIdOf(const Node& banner)
{
    // "sale_12" gives 12. A name without the prefix, such as "4", gives none and is left to Is.
    const std::string& name = banner.Name();
    return name.starts_with(kSalePrefix) ? ParseNumber<int>(name.substr(name.rfind('_') + 1)) : std::nullopt;
}

bool Is(const Node& banner, kBanners special)
{
    return ParseNumber<int>(banner.Name()) == ToUnderlying(special);
}

SalesEventPtr FirstEventChestSale()
{
    // The order of the array decides: if 7 and 9 both qualify, 7 is returned. The banner's timer
    // and the check for a spent banner both ask here, so they agree on the sale.
    for (const int id : StoreBannerManager::ilveraCaseSaleIDs) {
        if (SalesEventPtr sale = SalesManager::self->FindQualified(id))
            return sale;
    }
    return nullptr;
}

bool IsSpecialBannerSpent(const Node& banner)
{
    const SalesManager& sales = *SalesManager::self;
    const UserData* account = Game::self ? Game::self->GetUserData() : nullptr;
    // A subscription banner stays while no account is loaded, and the one for kSale14 stays while
    // there is no map of qualified sales.
    return (Is(banner, kBanners::Subscription) && account && account->Subscribed()) ||
           (Is(banner, kBanners::FTBP) && !sales.FindQualified(SalesManager::kFirstTimeBuyerSale)) ||
           (Is(banner, kBanners::IlveraCase) && !FirstEventChestSale()) ||
           (Is(banner, kSale14Banner) && sales.QualifiedSaleEvents() && !sales.FindQualified(kSale14));
}

/// True once the banner is there, or if there is none.
bool MoveTo(const Ref<Node>& banner, Vec2 target)
{
    if (!banner)
        return true;
    RectTransform& rect = *banner->Get<RectTransform>();
    // Moves at a constant speed, so two banners with the same way to go arrive together: at 1800
    // units a second, a frame of 0.02 s is a step of 36 units.
    const Vec2 position =
        MoveTowards(Vec3(rect.AnchoredPosition(), 0), Vec3(target, 0), StoreBannerManager::kMoveSpeed * Time::Delta());
    const bool arrived = glm::distance(position, target) < 1.0f;
    rect.SetAnchoredPosition(arrived ? target : position);
    return arrived;
}

} // namespace

void StoreBannerManager::Bind(Fields& f)
{
    f("m_Banners", m_Banners);
    f("m_SecondaryBanners", m_SecondaryBanners);
    f("scrollTime", scrollTime);
    f("pauseTime", pauseTime);
    f("m_BannerThreshold", m_BannerThreshold);
}

void StoreBannerManager::OnStart()
{
    mSelf = this;
    // Without this child the carousel switches itself off before any banner is made.
    const Ref<Swipe> swipe = GetNode().TryFind<Swipe>("Swiper");
    if (!swipe)
        return SetEnabled(false);

    if (const SalesManager::EventMap* sales = SalesManager::self->QualifiedSaleEvents()) {
        for (const int saleId : KeysOf(*sales))
            AddSaleBanner(saleId);
    }
    // Runs before RemoveOldSales, so entries that are about to be dropped still count towards the
    // threshold.
    TopUp();
    RemoveOldSales();
    swipe->SetSwipeFunc(Guard(this, &StoreBannerManager::_BannerInput));
    _SetBanner(0);
}

void StoreBannerManager::AddSaleBanner(int saleId)
{
    const OccasionSale* featured = OccasionsManager::self->FindOccasionSale(saleId);
    if (featured && !featured->m_ShowInStoreBanners && featured->m_DisplayIn != OccasionSale::DisplayIn::SalesTab)
        return;

    Ref<Node> entry;
    if (saleId == SalesManager::kFirstTimeBuyerSale) {
        entry = Gfx::Load<Node>(SaleBanners::kFirstTimeBuyerTemplate);
    } else if (!featured) {
        entry = HiddenCopy(SaleBanners::kSaleTemplate, saleId);
        SaleBanners::SetPicture(entry, saleId);
    } else if (featured->m_ShowInStoreBanners) {
        entry = HiddenCopy("UI/StoreBanners/OccasionsBannerPrefab", saleId);
        SaleBanners::SetPicture(entry->Find("ImgBanner"), saleId);
        if (OccasionsManager::self->GetMetaDataBySaleId(saleId).front()->m_OccasionId > 0) {
            SaleBanners::SetText(*entry, "ImgBanner/TMPChestText",
                                 Locale::self->GetStringByTag(featured->m_LocalizationTag));
            entry->Find<Image>("ImgBanner/ImgChest")->SetSprite(featured->m_CaseSprite);
        }
    }
    // The entry is empty for a featured sale that is placed in the sales tab but not in the store
    // banners. _Move passes over it, yet TopUp counts it.
    m_Banners.push_back(entry);
}

// The copy serves as a template, and goes with the carousel.
Ref<Node> StoreBannerManager::HiddenCopy(std::string_view path, int saleId)
{
    const Ref<Node> copy = Gfx::Load<Node>(path)->Clone(&GetNode());
    // SaleIdOf reads the id back from this name, both to refresh the countdown and to drop the
    // template once the sale no longer qualifies.
    copy->SetName(Format("{0}{1}", kSalePrefix, saleId));
    copy->SetActive(false);
    return copy;
}

void StoreBannerManager::TopUp()
{
    if (std::ssize(m_Banners) >= m_BannerThreshold)
        return;
    for (const Ref<Node>& secondary : m_SecondaryBanners) {
        // With a threshold of 5, a list of 5 gets nothing, while a list of 4 can grow to 6, since
        // an entry is still added at exactly 5.
        if (std::ssize(m_Banners) <= m_BannerThreshold)
            m_Banners.push_back(secondary);
    }
}

void StoreBannerManager::RemoveOldSales()
{
    for (Ref<Node>& entry : m_Banners) {
        // Special banners are emptied in place, so their slots remain in the list; the sale
        // banners below are erased and shorten it.
        if (entry && IsSpecialBannerSpent(*entry))
            entry = nullptr;
    }
    // While there is no map of qualified sales, the sale banners are kept.
    if (SalesManager::self->QualifiedSaleEvents()) {
        std::erase_if(m_Banners, [](const Ref<Node>& entry) {
            const auto saleId = entry ? SaleIdOf(*entry) : std::nullopt;
            return saleId && !SalesManager::self->FindQualified(*saleId);
        });
    }
    // Erasing may have left the index past the end. For an empty list it becomes 0, so callers
    // must check HasAnyBanner before they use the entry.
    mBannerIndex = std::min(mBannerIndex, std::max(0, static_cast<int>(m_Banners.size()) - 1));
}

bool StoreBannerManager::HasAnyBanner() const
{
    return std::ranges::any_of(m_Banners, [](const Ref<Node>& entry) { return static_cast<bool>(entry); });
}

void StoreBannerManager::_SetBanner(int index)
{
    if (!HasAnyBanner())
        return;
    if (mCurrentBannerObj)
        mCurrentBannerObj->Destroy();
    if (index >= std::ssize(m_Banners) || !m_Banners[index])
        _Move(true);
    mCurrentBannerObj = _MakeNewBanner(0);
}

void StoreBannerManager::_Move(bool isForward)
{
    const auto count = static_cast<int>(m_Banners.size());
    if (count < 2 || !HasAnyBanner())
        return;
    // Ends because at least one entry is filled. If that is the current one, the loop comes back
    // to it and the banner is replaced by a new clone of itself. Going back from index 0 of 4
    // gives (0 + 3) % 4 = 3.
    do
        mBannerIndex = (mBannerIndex + (isForward ? 1 : count - 1)) % count;
    while (!m_Banners[mBannerIndex]);

    // A forward move slides the strip to the right.
    mCurrentMovePos = {isForward ? Screen::kSize.x : -Screen::kSize.x, 0};
    // Starts on the side opposite to the exit: on a screen 1000 wide, a forward move brings it
    // from -1000 to 0 while the old one goes from 0 to 1000.
    mIncomingBannerObj = _MakeNewBanner(-mCurrentMovePos.x);
    mIsMovingThings = true;
    mTimer = 0;
}

Ref<Node> StoreBannerManager::_MakeNewBanner(float x)
{
    const Ref<Node>& entry = m_Banners[mBannerIndex];
    const Ref<Node> banner = entry->Clone(&GetNode());
    banner->SetName(entry->Name());
    banner->GetOrAdd<RectTransform>()->SetAnchoredPosition({x, 0});
    if (const auto saleId = SaleIdOf(*banner))
        SaleBanners::SetTitle(*banner, *saleId);
    _SetBannerText(*banner);
    // Needed because the templates made by HiddenCopy are inactive. It comes last, when the texts
    // are in place.
    banner->SetActive(true);
    return banner;
}

void StoreBannerManager::_SetBannerText(const Node& banner)
{
    std::optional<TimeSpan> left;
    if (Is(banner, kBanners::FTBP)) {
        SaleBanners::SetFirstTimeBuyerText(banner);
        left = SaleBanners::TimeLeft(SalesManager::kFirstTimeBuyerSale);
    } else if (Is(banner, kBanners::IlveraCase)) {
        const SalesEventPtr sale = FirstEventChestSale();
        if (const auto end = sale ? sale->ValidatedRuleset().EndDate() : std::nullopt)
            left = *end - Time::UtcNow();
    } else {
        // Sale banners get their countdown from UpdateTimeLeft in each frame; the timer written
        // below is set once, when the clone is made.
        return;
    }
    SaleBanners::SetText(banner, "Timer",
                         left ? Format("<color=#F1786FFF>{0}</color> remaining", SaleBanners::_TimeSpanToString(*left))
                              : "0s");
}

void StoreBannerManager::OnUpdate()
{
    UpdateTimeLeft(mCurrentBannerObj);
    UpdateTimeLeft(mIncomingBannerObj);
    if (!mIsMovingThings)
        CountTime();
    if (mIsMovingThings)
        Slide();
}

void StoreBannerManager::UpdateTimeLeft(const Ref<Node>& banner)
{
    if (const auto saleId = banner ? SaleIdOf(*banner) : std::nullopt)
        SaleBanners::SetCountdown(*banner, *saleId);
}

void StoreBannerManager::CountTime()
{
    mTimer += Time::Delta();
    if (mTimer < (mIsAutoScrolling ? scrollTime : pauseTime))
        return;
    mTimer = 0;
    // After a swipe or a tap, the end of the pause only turns scrolling on again and moves
    // nothing. With the default times the next move by itself thus comes 40 + 25 = 65 seconds
    // after the input.
    if (std::exchange(mIsAutoScrolling, true))
        _Move(true);
}

void StoreBannerManager::Slide()
{
    const bool oldHasLeft = MoveTo(mCurrentBannerObj, mCurrentMovePos);
    if (MoveTo(mIncomingBannerObj, {0, 0}) && oldHasLeft)
        _EndMoving();
}

void StoreBannerManager::_EndMoving()
{
    if (mCurrentBannerObj)
        mCurrentBannerObj->Destroy();
    mCurrentBannerObj = std::exchange(mIncomingBannerObj, nullptr);
    mIsMovingThings = false;
}

void StoreBannerManager::_BannerInput(kSwipeDir direction)
{
    if (mIsMovingThings)
        return;
    mIsAutoScrolling = false;
    mTimer = 0;
    if (direction == kSwipeDir::Left || direction == kSwipeDir::Right)
        _Move(direction == kSwipeDir::Right);
    else if (direction == kSwipeDir::Click && mCurrentBannerObj)
        _BannerClicked(mCurrentBannerObj->Name());
}

void StoreBannerManager::_BannerClicked(const std::string& name)
{
    // A tap is dropped if the overlay on show is not the shop.
    if (auto* shop = dynamic_cast<ShopPanel*>(UIMan::self->OverlayPanel()))
        shop->BannerClicked(name);
}
