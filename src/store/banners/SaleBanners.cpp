/*
 * Fills a sale banner's picture, title and countdown from the sale's id. Each setter tolerates a
 * banner without the matching child and leaves it as it is, so different layouts can share them.
 */
#include "store/banners/SaleBanners.h"

#include "content/Locale.h"
#include "engine/assets/Resources.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "store/sales/SalesManager.h"

namespace SaleBanners {

using Id = LocaleIds::kStrings;

std::string _TimeSpanToString(TimeSpan span)
{
    const auto part = [](int amount, Id unit) { return Format("{0}{1}", amount, Locale::self->GetString(unit)); };
    if (span.ticks <= 0)
        return part(0, Id::Time_Unit_Seconds);

    // Parts that are zero are left out, and seconds appear only when Minutes() is 0: 2 days, 0
    // hours and 5 minutes give the days and the minutes.
    std::string text = span.Days() > 0 ? part(span.Days(), Id::Time_Unit_Days) : "";
    if (span.Hours() > 0)
        text += ' ' + part(span.Hours(), Id::Time_Unit_Hours);
    return text + ' ' +
           (span.Minutes() > 0 ? part(span.Minutes(), Id::Time_Unit_Minutes)
                               : part(span.Seconds(), Id::Time_Unit_Seconds));
}

// Empty both when the sale is not among the qualified ones and when its ruleset gives no time
// left.
std::optional<TimeSpan> TimeLeft(int saleId)
{
    const SalesEventPtr sale = SalesManager::self->FindQualified(saleId);
    return sale ? sale->ValidatedRuleset().GetTimeLeft() : std::nullopt;
}

void SetText(const Node& banner, std::string_view child, std::string text)
{
    if (const Ref<Text> label = banner.TryFind<Text>(child))
        label->SetText(std::move(text));
}

void SetPicture(const Ref<Node>& image, int saleId)
{
    const SpritePtr picture = Resources::TryLoad<Sprite>(Format("UI/Sales/frame_salesbanner_{0}", saleId));
    // Without a picture for this id, the image keeps the sprite it has.
    if (picture && image && image->Get<Image>())
        image->Get<Image>()->SetSprite(picture);
}

void SetTitle(const Node& banner, int saleId)
{
    if (!banner.TryFind("Title"))
        return;
    const std::string title = Locale::self->GetStringByTag(Format("Saleid_{0}_Bannerheader", saleId));
    // A text that starts with '|' is replaced by an empty title.
    SetText(banner, "Title", title.starts_with('|') ? "" : title);
}

void SetFirstTimeBuyerText(const Node& banner)
{
    SetText(banner, "adText", Locale::self->GetString(Id::Banner_3xAdRewards));
}

void SetCountdown(const Node& banner, int saleId)
{
    // Writes the time left at this moment, so it must be called again for the countdown to move.
    if (const auto left = TimeLeft(saleId))
        SetText(banner, "Timer", _TimeSpanToString(*left) + " REMAINING");
}

} // namespace SaleBanners
