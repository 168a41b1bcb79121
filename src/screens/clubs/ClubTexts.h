#pragma once

#include "app/Prelude.h"
#include "content/Locale.h"
#include "screens/UIElement.h"

#include <optional>
#include <string>
#include <vector>

class WebRequest;

/// What the club screen's views share: their pickers, their error popups and the texts of a club's settings.
namespace ClubTexts {

/// The texts of "Guild_Create_TimeChoice{0}", "Guild_Create_JoinChoice{0}" from 0 to the first missing one.
std::vector<std::string> TagsUpToFirstMissing(std::string_view pattern);
/// The texts of "Guild_Create_Language{0}" for 0 to 9 that exist.
std::vector<std::string> Languages();

/// Fills the picker of a form's element and its "Title"; with `anyFirst`, "any" comes before the entries.
void SetUpPicker(const UIElement& element, LocaleIds::kStrings title, std::vector<std::string> entries, int selected,
                 bool anyFirst = false);
/// The selected entry of the element's picker, if it has one.
std::optional<int> PickedIndex(const UIElement& element);

/// The play-hour text of a club's UTC hour, in local time; none when its tag is missing.
std::optional<std::string> LocalHourText(int utcHour);
/// The text of a club language, or its tag when that has no text.
std::string LanguageText(int languageId);

/// "Monday 14:05": the weekday and the short time, in local time.
std::string WeekdayAndTime(DateTime utc);

/// The popup "Error" with a text.
void ShowErrorText(std::string text);
/// The popup "Error" with the text that a failed request's status calls for, and a warning naming it.
void ShowRequestError(const WebRequest& request, LocaleIds::kStrings ownText, const std::string& warning);
/// The popup "Error" with the texts of the answer's API error ids.
void ShowApiError(const WebRequest& request, const std::string& warning);

SpritePtr AccountIcon(std::uint64_t iconId);
/// The ladder badge of a tier id, if there is one.
SpritePtr LadderIcon(int tier);
/// The frame of an account with a VIP level.
SpritePtr VipFrame();

} // namespace ClubTexts
