#pragma once

namespace backend {

struct Account;

/// The lessons that the server counts as seen once the player has done what they teach.
enum class LessonDeed { UnlockedHero = 4, EquippedGear = 5 };

/// Takes the moment of the deed off the account's pending lessons, without a reward.
void MarkLessonDone(Account& account, LessonDeed deed);

} // namespace backend
