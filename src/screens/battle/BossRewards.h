#pragma once

class UIPopup;

/// Shows in a reward choice what the crate of this boss holds at this tier.
void ShowBossRewards(UIPopup& popup, int bossId, int tier);
