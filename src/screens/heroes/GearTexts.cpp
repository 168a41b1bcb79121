/*
 * Turns the statistic rows of gear and relics into rich-text lines and fills the popup that
 * describes one item. Both line builders go through StatLine, which drops rows whose number is no
 * known statistic, and through StatName for the translated label. OpenGearPopup joins such lines
 * with the tier and the fragment count, then hands the popup back so that a screen can go on
 * arranging it.
 */
#include "screens/heroes/GearTexts.h"

#include "content/design/ItemValues.h"
#include "screens/ScreenCommon.h"

using namespace Screens;

namespace {

// StatName uses a statistic's number as the position here, so the entries must stay in the order
// of RosterHero::kStat.
constexpr std::array<Str, RosterHero::kStatCount> kStatNames{
    Str::Stat_None,        Str::Stat_Passive,        Str::Stat_Tap,         Str::Stat_Health, Str::Stat_Regen,
    Str::Stat_OfflineXP,   Str::Stat_PhysicalResist, Str::Stat_MagicResist, Str::Stat_Dodge,  Str::Stat_OnlineXP,
    Str::Stat_TeamPassive, Str::Stat_TeamTap,        Str::Stat_TeamDodge,   Str::Stat_All,
};

std::string Line(const std::string& label, const std::string& value)
{
    return Format("<color=#B6AAE7FF>{0}:</color> {1}\n", label, value);
}

std::string StatLine(int statId, const std::string& percent)
{
    return RosterHero::IsStat(statId) ? Line(StatName(static_cast<RosterHero::kStat>(statId)), "+" + percent + "%")
                                      : "";
}

} // namespace

std::string StatName(RosterHero::kStat stat)
{
    return Tr(kStatNames.at(static_cast<std::size_t>(stat)));
}

std::string ItemStatLines(std::span<const SQL::ItemStat> stats)
{
    std::string text;
    for (const SQL::ItemStat& stat : stats)
        text += StatLine(stat.StatId, std::to_string(stat.Val));
    return text;
}

std::string RelicStatLines(std::span<const SQL::RelicStat> stats, int count)
{
    std::string text;
    for (const SQL::RelicStat& stat : stats) {
        const bool shared = stat.StatId == ToUnderlying(RosterHero::kStat::AllStats);
        // Eighteen relics give 18 / 12.0 = 1.5 percent for the shared bonus, but 18 for a single
        // statistic.
        text += StatLine(stat.StatId, shared ? Format("{0:00.00}", count / 12.0) : std::to_string(count));
    }
    return text;
}

Ref<UIPopup> OpenGearPopup(const SQL::Items& item, int fragmentsHeld)
{
    // The result is also empty when the popup fails to load, so callers must test it.
    const auto popup = MenuPopupShowing() ? nullptr : UIPopup::Load("Gear", UIPopup::kPopupType::Menu);
    if (!popup)
        return {};

    popup->SetText(Tag("DisplayName_Items{0}", item.Id), "BG/Title");
    popup->SetSprite(ItemValues::self->LoadIcon(item.Id), "BG/BG2/Image");
    popup->SetText(Line(Tr(Str::Tier), std::to_string(item.RarityId)) +
                       Line(Tr(Str::Fragments), Format("{0}/{1}", fragmentsHeld, item.Pieces)) +
                       ItemStatLines(ItemValues::self->GetStats(item.Id)),
                   "BG/BG2/Description");
    return popup;
}
