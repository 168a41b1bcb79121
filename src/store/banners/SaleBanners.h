#pragma once

#include "app/Prelude.h"

// What the shop's carousel and the sales popup share.

inline constexpr int kShopGemsTab = 2;
inline constexpr int kShopOffersTab = 3;

/// Dresses banners. A child or a sprite that is not there is skipped.
namespace SaleBanners {

inline constexpr const char* kSaleTemplate = "UI/Sales/SalesBannerPrefab";
inline constexpr const char* kFirstTimeBuyerTemplate = "UI/StoreBanners/0";

/// Such as "2d 3h 5m". Seconds are given only when there are no minutes, and without days it starts with a blank.
std::string _TimeSpanToString(TimeSpan span);
/// None unless the sale qualifies and its ruleset has an end.
std::optional<TimeSpan> TimeLeft(int saleId);

void SetText(const Node& banner, std::string_view child, std::string text);
/// Gives the image on the node the sale's picture.
void SetPicture(const Ref<Node>& image, int saleId);
void SetTitle(const Node& banner, int saleId);
void SetFirstTimeBuyerText(const Node& banner);
/// Leaves the text as it is when the sale has no time left.
void SetCountdown(const Node& banner, int saleId);

} // namespace SaleBanners
