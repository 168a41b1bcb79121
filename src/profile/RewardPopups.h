#pragma once

#include "app/Prelude.h"

#include "profile/RewardSource.h"

#include <functional>
#include <string>

class RosterHero;
class UIPopup;

/// The popups that tell the player of a grant. Each call queues one; the queues show them in turn.
namespace RewardPopups {

/// The chest animation of rewards that did not come from a chest of their own.
inline constexpr const char* kPlainChest = "chest_0";

/// What a reveal shows: the reward's name and count, and the run of its bar. A `barMax` of 0 means no bar.
struct CountUp {
    std::string rewardName;
    int count = 0;
    float barStart = 0;
    float barMax = 0;
    float barEnd = 0;

    /// A grant that brings the amount held closer to a goal.
    static CountUp Toward(int goal, std::string name, int before, int count)
    {
        const auto start = static_cast<float>(before);
        return {std::move(name), count, start, static_cast<float>(goal), start + static_cast<float>(count)};
    }
};

// A chest opens on the reward.
void _ChestRewardPopup(const SpritePtr& sprite, const CountUp& countUp, const std::string& chestID);
void _ChestRewardPowerupPopup(const SpritePtr& sprite, const CountUp& countUp, const std::string& chestID);
/// With the template's door chest, and without a picture.
void _ChestRewardIlveraPopup(const CountUp& countUp);
void RevealSoulstones(const RosterHero& hero, const CountUp& countUp, RewardSource source, const std::string& chestID);
void RevealFragments(const SpritePtr& icon, const CountUp& countUp, RewardSource source, const std::string& chestID);

// Plain cards, for rewards that came without a chest.
void ShowGold(const std::string& text);
void ShowTickets(int count);
void ShowPowerups(const SpritePtr& icon, const std::string& name, int quantity);

/// Switches the mixer and the music to those of an opening chest.
void PlayChestMusic(bool forced);

/// A toast from the top of the screen.
struct Notice {
    std::string text;
    /// A click runs this and closes the toast. Without it, touches pass through the toast.
    std::function<void(const std::string& button)> onClick = {};
    float ignoreTime = 0.3f;
    float autoCloseTime = 4;
    bool swipeable = true;
    bool handPointer = false;
    /// A notice that asks for a tap waits, unshown, until this holds: see `ShowOnlyWhen` of the popup.
    std::function<bool()> showWhen = {};
};
Ref<UIPopup> ShowNotice(const Notice& notice);
/// Whether a notice that asks for a tap may come down: no card, chest or fanfare handed over before it still asks
/// for one, so that one thing at a time asks for a tap.
bool NoHandOverAhead();

} // namespace RewardPopups
