// The language list, and the switch to another language, which logs in again to load its texts.

#include "app/OperationsManager.h"
#include "content/FileMan.h"
#include "content/Locale.h"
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

/// Whether the content holds the texts of the language, which a switch to it would load.
bool HasTexts(int languageId)
{
    const std::string_view code = SettingsPanel::kLangCodes.at(static_cast<std::size_t>(languageId - 1));
    return FileMan::self->HasBundle(Locale::BundleName(code));
}

/// The language that the device's own maps to: English unless it is one of the others that have texts.
int SystemLanguageId()
{
    const std::string language = platform::Device::Get().SystemLanguage();
    for (std::size_t i = 1; i < SettingsPanel::kLangCodes.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        if (SettingsPanel::kLangCodes[i].substr(0, 2) == language && HasTexts(id))
            return id;
    }
    return 1;
}

bool LoggingIn()
{
    return RelogOperation::InProgress() || LoginOperation::InProgress();
}

/// The languages whose texts the content holds, by id: a switch to any other would show English without a word.
std::vector<int> ListedLanguageIds()
{
    std::vector<int> ids;
    for (int id = 1; id <= std::ssize(SettingsPanel::kLangCodes); ++id) {
        if (id == 1 || HasTexts(id))
            ids.push_back(id);
    }
    return ids;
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
    // A language stored before its texts were taken out is shown, and saved, as English.
    if (!HasTexts(mChosenLanguageID))
        mChosenLanguageID = 1;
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
        mListedLanguageIds = ListedLanguageIds();
        std::vector<std::string> names;
        for (const int id : mListedLanguageIds)
            names.push_back(Locale::self->GetStringByTag(Format("Guild_Create_Language{0}", id)));
        // The entry of the language that Save applies is the one marked.
        const auto chosen = std::ranges::find(mListedLanguageIds, mChosenLanguageID);
        scroller->Populate(
            names, chosen == mListedLanguageIds.end() ? 0 : static_cast<int>(chosen - mListedLanguageIds.begin()));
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
    if (index < 0 || index >= std::ssize(mListedLanguageIds))
        return;
    mChosenLanguageID = mListedLanguageIds[static_cast<std::size_t>(index)];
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
