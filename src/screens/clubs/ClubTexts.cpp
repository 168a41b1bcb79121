/*
 * Helpers for the club screen's forms, popups and pictures. Texts are looked up by numbered tags,
 * whose gaps either end a list or are skipped, and errors are queued as popup operations instead
 * of being shown directly.
 */
#include "screens/clubs/ClubTexts.h"

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "online/WebRequest.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/SocialPanel.h"
#include "ui/Gfx.h"
#include "ui/PopupOperations.h"
#include "ui/widgets/TextWidgets.h"

using namespace Screens;

namespace ClubTexts {
namespace {

constexpr int kMostLanguages = 10;

} // namespace

std::vector<std::string> TagsUpToFirstMissing(std::string_view pattern)
{
    std::vector<std::string> texts;
    // The number of texts found so far is also the next tag's number, so a gap at 2 ends the list
    // after 0 and 1.
    while (auto text = Locale::self->GetByTagOrNull(Format(pattern, texts.size())))
        texts.push_back(std::move(*text));
    return texts;
}

std::vector<std::string> Languages()
{
    std::vector<std::string> texts;
    for (int id = 0; id < kMostLanguages; ++id) {
        // A missing id is skipped here and does not end the list.
        if (auto text = Locale::self->GetByTagOrNull(Format("Guild_Create_Language{0}", id)))
            texts.push_back(std::move(*text));
    }
    return texts;
}

void SetUpPicker(const UIElement& element, LocaleIds::kStrings title, std::vector<std::string> entries, int selected,
                 bool anyFirst)
{
    const auto picker = element.Get<LeftRightPicker>();
    if (!picker)
        return;
    element["Title"].SetText(Tr(title));
    // "Any" takes index 0 and moves each entry up by one; both the selected index passed in and
    // the one PickedIndex returns count it.
    if (anyFirst)
        entries.insert(entries.begin(), Tr(Str::Guild_Search_Any));
    picker->SetUp(std::move(entries), selected);
}

std::optional<int> PickedIndex(const UIElement& element)
{
    const auto picker = element.Get<LeftRightPicker>();
    return picker ? std::optional(picker->GetSelectedIndex()) : std::nullopt;
}

std::optional<std::string> LocalHourText(int utcHour)
{
    // With an offset of two hours, UTC hour 23 looks up the tag ending in 1.
    return Locale::self->GetByTagOrNull(Format("Guild_Create_TimeChoice{0}", SocialPanel::LocalHour(utcHour)));
}

std::string LanguageText(int languageId)
{
    return Tag("Guild_Create_Language{0}", languageId);
}

std::string WeekdayAndTime(DateTime utc)
{
    constexpr std::array kDays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // The offset is added before the weekday is taken, since it can change the day: Sunday 23:30
    // UTC is Monday 01:30 at two hours ahead.
    const DateTime local = utc + Time::UtcOffset();
    return Format("{0} {1}", kDays.at(static_cast<std::size_t>(local.DayOfWeek())), local.ToString("HH:mm"));
}

void ShowErrorText(std::string text)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", std::move(text));
}

void ShowRequestError(const WebRequest& request, LocaleIds::kStrings ownText, const std::string& warning)
{
    // The code follows the warning directly, so the warning must bring its own separator.
    Log::Warning(Format("{0}{1}", warning, request.Code()));
    QueueError(request.GetErrorText(ownText));
}

void ShowApiError(const WebRequest& request, const std::string& warning)
{
    Log::Warning(Format("{0}{1}", warning, request.Code()));
    OperationsManager::self->Enqueue<ErrorPopupOperation>(request.GetErrorIDs());
}

SpritePtr AccountIcon(std::uint64_t iconId)
{
    // An id without a picture falls back to the common icon below.
    if (SpritePtr icon = Gfx::TryLoad<Sprite>(Format("UI/AccountIcons/{0}", iconId)))
        return icon;
    return Gfx::TryLoad<Sprite>("UI/ItemIcons/icon_QQ");
}

SpritePtr LadderIcon(int tier)
{
    // Tier ids start at 1 and the pictures at 0.
    return Gfx::TryLoad<Sprite>(Format("UI/Sprites/LadderIcons/{0}", tier - 1));
}

SpritePtr VipFrame()
{
    return Gfx::Load<Sprite>("UI/AccountBorders/UI_frameselectors_04");
}

} // namespace ClubTexts
