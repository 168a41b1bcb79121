// The system tab: reminders, the links to the game's pages, the credits and the version.

#include "app/GameVersion.h"
#include "app/LocalNotificationManager.h"
#include "engine/widgets/Button.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "screens/ScreenCommon.h"
#include "screens/meta/SettingsPanel.h"

using namespace Screens;
namespace Preferences = platform::Preferences;

namespace {

using Reminder = LocalNotificationAndroid::NotificationID;

// Ties one reminder's row in the scene to its label, the preference that stores its switch and the
// notification it schedules or cancels. The strings are literals, so the pointers stay valid for
// the whole run.
struct NotificationRow {
    const char* row;
    Str text;
    const char* key;
    Reminder id;
};

constexpr NotificationRow kNotificationRows[] = {
    {"FreePull", Str::Settings_Notif0, "FreePullNotif", LocalNotificationAndroid::kFreeChest},
    {"SeasonEnd", Str::Settings_Notif1, "SeasonEndNotif", LocalNotificationAndroid::kSeasonEnd},
    {"Playtime", Str::Settings_Notif2, "PlaytimeNotif", LocalNotificationAndroid::kClubBattle},
    {"PrestigeLock", Str::Settings_Notif3, "PrestigeLockNotif", LocalNotificationAndroid::kPrestige},
    {"AuctionCooldown", Str::Settings_Notif4, "AuctionCooldownNotif", LocalNotificationAndroid::kAuction},
};

/// Schedules a reminder that has just been switched on. The free chest's waits for the next free pull to start it.
void ScheduleReminder(Reminder id)
{
    LocalNotificationManager& reminders = *LocalNotificationManager::self;
    const UserData& account = Account();
    // The time is read from the account at the moment of the switch. The season end is kept as a
    // number of Unix seconds and is converted first, while the other three are passed on as they
    // are. kFreeChest falls to the default, so switching it on stores the preference and schedules
    // nothing here.
    switch (id) {
    case LocalNotificationAndroid::kSeasonEnd:
        return reminders.Schedule(DateTime::FromUnixSeconds(static_cast<double>(account.GuildSeasonTimer())), id);
    case LocalNotificationAndroid::kClubBattle: return reminders.Schedule(account.GuildPlaytime(), id);
    case LocalNotificationAndroid::kPrestige: return reminders.Schedule(account.PrestigeLock(), id);
    case LocalNotificationAndroid::kAuction: return reminders.Schedule(account.AuctionCooldown(), id);
    default: return;
    }
}

/// The buttons of the links, and the setting that holds each one's address.
constexpr std::pair<const char*, const char*> kLinks[] = {
    {"Facebook", "facebook"}, {"Twitter", "twitter"}, {"Reddit", "reddit"}, {"News", "news"}};

} // namespace

void SettingsPanel::_InitSystemTab()
{
    // A second run would add another handler to the toggles, and one flip would then save and
    // schedule twice. The flag is set at the end, once the handlers are in place.
    if (mInitSystem)
        return;
    _InitNotifications(mSystemTabT.Optional("Notifications"));
    _InitLinks(mSystemTabT.Optional("Links"));
    const UIElement credits = mSystemTabT.Optional("ButHLG/CreditsBut/But");
    credits.OnClick(Guard(this, &SettingsPanel::_OnCreditsBut));
    credits.Optional("Text").SetText(Tr(Str::Credits));
    mSystemTabT.Optional("Version").SetText(Labelled(Tr(Str::Version), GameVersion::GetVersion()));
    mInitSystem = true;
}

void SettingsPanel::_InitNotifications(const UIElement& section)
{
    section.Optional("Header/Text").SetText(Tr(Str::Settings_Notiftitle));
    for (const NotificationRow& each : kNotificationRows) {
        const UIElement row = section.Optional("VLG").Optional(each.row);
        const auto toggle = row.Optional("Toggle").Get<Toggle>();
        // A row without a toggle is left as it is, its label included, and the loop goes on to the
        // next.
        if (!toggle)
            continue;
        row.Optional("Text").SetText(Tr(each.text));
        // A key that was never saved reads as 1, so reminders start switched on. The stored value
        // goes in before the handler is added, so filling the tab does not write the preference
        // back or schedule anything.
        toggle->SetIsOn(Preferences::GetInt(each.key, 1) == 1);
        // The handler outlives this loop, so it holds its own copy of the key and the id.
        toggle->onValueChanged.Add([key = std::string(each.key), id = each.id](bool on) {
            Preferences::SetInt(key, on ? 1 : 0);
            if (on)
                ScheduleReminder(id);
            else
                LocalNotificationManager::self->Cancel(id);
        });
    }
}

void SettingsPanel::_InitLinks(const UIElement& section)
{
    const UIElement buttons = section.Optional("HLG");
    for (const auto& link : kLinks) {
        // The address is looked up at the click and not while the tab is built, so the handler
        // needs just the setting's name.
        buttons.Optional(link.first).OnClick([setting = link.second] {
            OpenPage(platform::Settings::Current().Link(setting));
        });
    }
}

void SettingsPanel::_OnCreditsBut()
{
    const auto popup = UIPopup::Load("Fanfare/Credits", UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    popup->SetExitBut("BG/ExitBut");
    popup->SetText(Tr(Str::Credits), "BG/Title");
    const UIElement content = popup->Find("BG/Scroll/Viewport/Content");
    const std::pair<const char*, Str> titles[] = {
        {"Staff/Title", Str::Credits_Staff},   {"Publisher/Title", Str::Credits_Velmont},
        {"Special/Title", Str::Credits_Other}, {"Licensor/Title", Str::Credits_Zeph},
        {"Other/Title", Str::Credits_Thanks},  {"Other/Thanks", Str::Credits_BottomTag}};
    for (const auto& [path, text] : titles)
        content.Optional(path).SetText(Tr(text));
}
