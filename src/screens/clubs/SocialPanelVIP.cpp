// The club VIP rewards popup: what each of the 21 levels brings, page by page.

#include "screens/clubs/SocialPanel.h"

#include "engine/widgets/Text.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "ui/UIPopup.h"

#include <numeric>

using namespace Screens;

namespace {

/// The multiplayer bosses whose damage the club VIP levels raise, in the order of their tables.
constexpr std::array kBossTableOrder{35, 19, 36, 9, 3, 37, 38};
/// The order of their rows.
constexpr std::array kBossRowOrder{35, 9, 3, 36, 37, 38, 19};

// Seven bosses take turns, one per level, and each is raised three times, seven levels apart: by
// 5, 5 and 10, or 20 in all.
constexpr int kBossFirstBonus = 5;
constexpr int kBossThirdBonus = 10;
constexpr int kBossStride = 7;

} // namespace

void SocialPanel::_OpenVIPPopup()
{
    if (const auto popup = UIPopup::Load("AcctVIPRewards", UIPopup::kPopupType::Menu))
        _SetupVIPPopup(popup);
}

void SocialPanel::_SetupVIPPopup(const Ref<UIPopup>& popup)
{
    // Filled once and kept for later openings. The boss at position k gains at indexes k, k + 7
    // and k + 14, which are levels k + 1, k + 8 and k + 15. Boss 36, at position 2, gains at
    // levels 3, 10 and 17. _UpdateRewards looks these tables up with at(), so this must come
    // first.
    if (mBossStatBonuses.empty()) {
        for (std::size_t k = 0; k < kBossTableOrder.size(); ++k) {
            std::array<int, kVIPLvls>& table = mBossStatBonuses[kBossTableOrder[k]];
            table.fill(0);
            table.at(k) = kBossFirstBonus;
            table.at(k + kBossStride) = kBossFirstBonus;
            table.at(k + 2 * kBossStride) = kBossThirdBonus;
        }
    }
    popup->SetExitBut("BG/ExitBut");
    UIElement(popup->Find("BG/NextBut")).OnClick(Guard(this, [this, popup] {
        if (popup)
            _UpdateRewards(popup, 1);
    }));
    UIElement(popup->Find("BG/PrevBut")).OnClick(Guard(this, [this, popup] {
        if (popup)
            _UpdateRewards(popup, -1);
    }));
    // A club of rank 0 opens on page 1, because _UpdateRewards clamps the index.
    mPageIndex = Account().GuildVIPRank();
    _UpdateRewards(popup, 0);
}

void SocialPanel::_UpdateRewards(const Ref<UIPopup>& popup, int increment)
{
    mPageIndex = std::clamp(mPageIndex + increment, 1, kVIPLvls);
    popup->SetText(Tr(Str::Guild_VIP_Title, Format("<color=#FFCF43FF>{0}</color>", mPageIndex)), "BG/Title");
    const UIElement viewport = popup->Find("BG/Scroll/Viewport");
    const UIElement content = viewport["Content"];
    const UIElement oldRow = viewport["0"];
    const UIElement newRow = viewport["New0"];
    for (Node* row : content->Children())
        row->Destroy();

    const int level = Account().GuildVIPRank();
    _MakeDescText(content, oldRow, newRow, Tr(Str::Guild_VIP_BonusGems), mBonusGems, level, "");
    _MakeDescText(content, oldRow, newRow, Tr(Str::Guild_VIP_Gifting), mGiftings, level, "");
    _MakeDescText(content, oldRow, newRow, Tr(Str::Guild_VIP_GuildSize), mGuildSize, level, "");
    _MakeDescText(content, oldRow, newRow, Tr(Str::Guild_VIP_OfflineDmg), mOfflineBossDmg, level, "");
    for (const int boss : kBossRowOrder) {
        _MakeDescText(content, oldRow, newRow, Tr(Str::Guild_VIP_BossStats), mBossStatBonuses.at(boss), level,
                      Tag("DisplayName_Bosses{0}", boss));
    }

    // Lists the highest level first, and the first level without a text ends the list, so a gap
    // hides the levels below it.
    for (int page = mPageIndex; page >= 1; --page) {
        const auto text = Locale::self->GetByTagOrNull(Format("Guild_VIP_{0}", page));
        if (!text)
            break;
        const UIElement& source = page > level ? newRow : oldRow;
        const UIElement row = source.Copy(Format("Level{0}", page), content);
        const auto label = row["Text"].Get<Text>();
        // The template's own text is kept as a prefix.
        row["Text"].SetText((label ? label->GetText() : "") + *text);
    }

    int position = 0;
    for (Node* row : content->Children())
        UIElement(row)["Highlight"].Show(position++ % 2 == 1);
}

// Adds one row with the total that the table gives up to the open page, or none while that total
// is below 1.
void SocialPanel::_MakeDescText(const UIElement& content, const UIElement& oldRow, const UIElement& newRow,
                                const std::string& format, const std::array<int, kVIPLvls>& table, int clubLevel,
                                const std::string& bossName)
{
    const int page = mPageIndex;
    if (page < 1)
        return;
    // The clamp in _UpdateRewards keeps page within the table's length.
    const int sum = std::accumulate(table.begin(), table.begin() + page, 0);
    if (sum < 1)
        return;
    // New means that the open page itself adds something the club has not reached; rank 0 marks
    // every row as new. At rank 5, boss 36 on page 10 gives 10 in a new row, since index 9 holds
    // 5, while page 9 gives 5 in an old row, since index 8 holds 0.
    const bool isNew = clubLevel == 0 || (clubLevel < page && table.at(static_cast<std::size_t>(page - 1)) >= 1);
    const UIElement row = (isNew ? newRow : oldRow).Copy(Format("Row{0}", content->ChildCount()), content);
    row["Text"].SetText(bossName.empty() ? Format(format, sum) : Format(format, sum, bossName));
}
