#pragma once

namespace Quorvane::Ads {

/// What the server grants for an ad of an occasion's popup, and the client shows: so much of this remote currency.
inline constexpr int kManualAdCurrency = 9;
inline constexpr int kManualAdAmount = 60;

} // namespace Quorvane::Ads
