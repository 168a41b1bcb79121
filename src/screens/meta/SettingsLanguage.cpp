// The language list, and the switch to another language, which logs in again to load its texts.

#include "app/OperationsManager.h"
#include "online/LoginOperation.h"
#include "online/RelogOperation.h"
#include "platform/Preferences.h"
#include "platform/services/Device.h"
#include "screens/ScreenCommon.h"
#include "screens/meta/SettingsPanel.h"
#include "ui/PopupOperations.h"
#include "ui/UIMan.h"
#include "ui/widgets/Lists.h"

using namespace Screens;
namespace Preferences = platform::Preferences;

namespace {

/// The language that the device's own maps to: English unless it is one of the others.
int SystemLanguageId()
{
    const std::string language = platform::Device::Get().SystemLanguage();
    for (std::size_t i = 1; i < SettingsPanel::kLangCodes.size(); ++i) {
        if (SettingsPanel::kLangCodes[i].substr(0, 2) == language)
            return static_cast<int>(i) + 1;
    }
    return 1;
}

bool LoggingIn()
{
    return RelogOperation::InProgress() || LoginOperation::InProgress();
}

std::vector<std::string> LanguageNames()
{
    std::vector<std::string> names;
    while (const auto name = Locale::self->GetByTagOrNull(Format("Guild_Create_Language{0}", names.size() + 1)))
        names.push_back(*name);
    return names;
}

} // namespace

int SettingsPanel::LanguageIdOf(std::string_view locale)
{
    const auto known = std::ranges::find(kLangCodes, locale);
    return known == kLangCodes.end() ? SystemLanguageId() : static_cast<int>(known - kLangCodes.begin()) + 1;
}

void SettingsPanel::_SetLanguage()
{
    mChosenLanguageID = LanguageIdOf(Preferences::GetString("Locale"));
}

void SettingsPanel::_InitLanguage(const UIElement& section)
{
    if (!section)
        return;
    section.Optional("Header/Text").SetText(Tr(Str::Guild_Create_LangTitle));
    const UIElement scroll = section.Optional("Scroll");
    mLanuageContentT = scroll.Optional("Viewport/Content");
    if (const auto scroller = scroll.Get<Scroller>()) {
        scroller->ButtonClicked.Add(this, &SettingsPanel::languageChosen);
        // The entry of the language that Save applies is the one marked.
        scroller->Populate(LanguageNames(), mChosenLanguageID - 1);
        scroller->Show();
    }

    mLanguageSaveBut = section.Optional("YesBut");
    if (LoggingIn())
        return _ShowWaiting();
    mLanguageSaveBut.OnClick(Guard(this, [this] { _SaveLanguage(mChosenLanguageID); }));
    mLanguageSaveBut.Optional("Text").SetText(Tr(Str::Save));
}

void SettingsPanel::_ShowWaiting() const
{
    mLanguageSaveBut.SetInteractable(false);
    mLanguageSaveBut.Optional("Text").SetText(Tr(Str::ChoosePowerup_Waiting));
}

void SettingsPanel::languageChosen(int index, const std::string&)
{
    mChosenLanguageID = index + 1;
    int position = 0;
    for (Node* entry : mLanuageContentT->Children())
        UIElement(Ref<Node>(entry)).Tint(position++ == index ? Color::White() : Color::Gray());
}

void SettingsPanel::_SaveLanguage(int languageId)
{
    if (MenuPopupShowing())
        return;
    AskChoice(Tr(Str::Settings_ChangeLanguageTitle), Tr(Str::Settings_ChangeLanguageDesc),
              Guard(this, [this, languageId](const std::string& name) { _OnLanguageDecision(name, languageId); }));
}

void SettingsPanel::_OnLanguageDecision(const std::string& buttonName, int languageId)
{
    if (buttonName != "YesBut")
        return;
    if (languageId < 1 || languageId > std::ssize(kLangCodes))
        return QueueError(Str::Locale_ChangeFailed);
    Preferences::SetString("Locale", std::string(kLangCodes[languageId - 1]));
    OperationsManager::self->Enqueue<RelogOperation>(true, 0.0f, true);
    _ShowWaiting();
}
