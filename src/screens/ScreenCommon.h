#pragma once

#include "app/Prelude.h"
#include "battle/flow/Player.h"
#include "content/Locale.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/UIElement.h"
#include "ui/UIPopup.h"

#include <string>

/// What the battle and hero screens all reach for.
namespace Screens {

using Str = LocaleIds::kStrings;

/// How often a held level-up button buys.
inline constexpr float kLevelUpRepeatSeconds = 0.1f;

/// Screens exist only while there is a local player.
Player& LocalPlayer();
inline UserData& Account()
{
    return *LocalPlayer().GetUserData();
}
inline Roster& LocalRoster()
{
    return *LocalPlayer().GetRoster();
}
bool InMultiplayer();

template <class... Args>
std::string Tr(Str id, const Args&... args)
{
    return Locale::self->GetString(id, args...);
}

/// The text whose tag is the pattern filled with the arguments: Tag("DisplayName_Items{0}", id).
template <class... Args>
std::string Tag(std::string_view pattern, const Args&... args)
{
    return Locale::self->GetStringByTag(Format(pattern, args...));
}

/// "Label: value", spaced as the language writes it.
template <class Value>
std::string Labelled(std::string_view label, const Value& value)
{
    return Format(Locale::self->GetStringByTag("Label_Value"), label, value);
}

/// A gold coin followed by the amount.
std::string GoldText(double amount);

/// The pictured titles ("Image") are English; other languages get the title written ("TextBG") in their place.
void ShowWrittenTitle(const UIElement& owner, Str title);

SpritePtr StarLevelSprite(int starLevel);
SpritePtr SkillStarsSprite(int starLevel);
// A question mark stands in for an icon that is missing.
SpritePtr RaritySprite(int rarity);
SpritePtr PowerupSprite(int typeId);

/// Shows words that another player chose as they stand and on one line: no tag of theirs takes effect, and no
/// line break of theirs pushes the rest of a row out of its place. Later texts of the element are shown alike.
void ShowTheirWords(const UIElement& element, std::string words);

bool MenuPopupShowing();
void QueueError(Str text);
/// Opens a page in the browser beside the game, or fails to, and tells the player which.
void OpenPage(const std::string& url);
/// Asks a question with two answers in a menu popup, which closes on either; the callback gets the name of the
/// answer's button, "YesBut" or "NoBut".
void AskChoice(std::string_view title, std::string_view text, UIPopup::func onAnswer);

/// Lays a grid out `columns` cells across that fill its width: side paddings of the column spacing in whole units,
/// the spacing given, and cells as tall as the cell template's aspect fitter keeps them (else as tall as they were).
void FitGridCells(const UIElement& grid, int columns, Vec2 spacing, const UIElement& cellTemplate);

/// Gives a button of the kit another of its colours ("green", "red", ...), as its label's meaning changes.
void SetButtonColor(const UIElement& button, std::string_view color);
/// Greys out a level-up button that the gold does not cover, and ends a press on it.
void SetAffordable(const UIElement& levelUpBut, bool affordable);
/// The flash and the sound of a press on a level-up button.
void PlayLevelUpEffect(const UIElement& levelUpBut);
/// Plays a pooled frame animation over an element.
void PlayEffectOn(const UIElement& element, const std::string& templatePath, const std::string& animation);
/// Buys as many of the next `count` levels as the gold pays for.
void BuyLevels(const RosterHero& hero, int count);

} // namespace Screens
