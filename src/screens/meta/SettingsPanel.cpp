/*
 * Builds the tabs of the settings screen and ties the toggles to their preferences. Init settles
 * the chosen language, hooks up the tab buttons and opens the Game tab, in that order. Every tab
 * change runs through _ChangeTab, which tints the buttons, has the tab filled and then shows its
 * node alone. A toggle is set from its stored value before its handler is attached, so filling the
 * Game tab does not write these preferences back.
 */
#include "screens/meta/SettingsPanel.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "app/audio/AudioManager.h"
#include "engine/widgets/Button.h"
#include "platform/Preferences.h"
#include "screens/ScreenCommon.h"

using namespace Screens;
namespace Preferences = platform::Preferences;

REGISTER_PANEL(SettingsPanel);

namespace {

/// Sets the toggle to the preference, then has it write the preference back whenever it changes.
void BindToggle(const UIElement& row, const std::string& key, int fallback, std::function<void(bool)> after = {})
{
    const auto toggle = row.Optional("Toggle").Get<Toggle>();
    if (!toggle)
        return;
    // Only a stored 1 counts as on. The fallback stands in while the key is not stored, so a
    // fallback of 1 shows the toggle on until the player switches it off.
    toggle->SetIsOn(Preferences::GetInt(key, fallback) == 1);
    // The handler outlives this call, so it owns copies of the key and of the follow-up, which
    // runs once the preference is written.
    toggle->onValueChanged.Add([key, after = std::move(after)](bool on) {
        Preferences::SetInt(key, on ? 1 : 0);
        if (after)
            after(on);
    });
}

void SetBugReporter(bool on)
{
    // Without a game or a reporter there is nothing to switch, but BindToggle has already stored
    // the choice.
    if (!Game::self)
        return;
    if (const Ref<Node> reporter = Game::self->BugReporter())
        reporter->SetActive(on);
}

} // namespace

void SettingsPanel::Init(Ref<Node> obj)
{
    Panel::Init(obj);
    self = this;
    const UIElement root(obj);
    root.Optional("Header/Text").SetText(Tr(Str::Settings_Title));
    InitButton(obj, "CloseBut/But", Guard(this, &SettingsPanel::_OnCloseBut));
    mGameTabT = root["Game"];
    mSystemTabT = root["System"];
    // In the order of kTabs, since _ChangeTab compares a position in this list with the tab's
    // number.
    mTabObjs = {mGameTabT, mSystemTabT};
    // Must come before the Game tab is filled, because the language list marks the entry of
    // mChosenLanguageID.
    _SetLanguage();
    _SetupTabs();
    _ChangeTab(kTabs::Game);
}

void SettingsPanel::_SetupTabs()
{
    const UIElement bar = UIElement(ObjT()).Optional("TeamBG/HLG");
    // Length is not a tab but their number, so this runs for "But0" and "But1".
    for (int index = 0; index < static_cast<int>(kTabs::Length); ++index) {
        const UIElement button = bar.Optional(Format("But{0}", index));
        if (!button) {
            LOG_WARNING(UI, "No Tab Transform");
            continue;
        }
        mTabImgs.push_back(button);
        button.OnClick(Guard(this, [this, index] { _ChangeTab(static_cast<kTabs>(index)); }));
        button.Optional("Text").SetText(Tag("Settings_Tab{0}", index));
    }
}

void SettingsPanel::_ChangeTab(kTabs tab)
{
    _HighlightTab(tab);
    if (tab == kTabs::System)
        _InitSystemTab();
    else
        _InitGameTab();
    for (std::size_t i = 0; i < mTabObjs.size(); ++i)
        mTabObjs[i].Show(i == static_cast<std::size_t>(tab));
}

void SettingsPanel::_HighlightTab(kTabs tab)
{
    for (std::size_t i = 0; i < mTabImgs.size(); ++i)
        mTabImgs[i].Tint(i == static_cast<std::size_t>(tab) ? Color::White() : Color::Gray());
}

void SettingsPanel::MusicToggle_OnValuedChanged(bool on)
{
    on ? AudioManager::self->EnableMusic(true) : AudioManager::self->DisableMusic();
}

void SettingsPanel::FxToggle_OnValueChanged(bool on)
{
    on ? AudioManager::self->EnableFx() : AudioManager::self->DisableFx();
}

void SettingsPanel::_InitGameTab()
{
    // The tab is filled once; doing it again on each return to it would attach the handlers a
    // second time.
    if (mInitGame)
        return;
    const UIElement audio = mGameTabT.Optional("Audio");
    audio.Optional("Header/Text").SetText(Tr(Str::Settings_Audio));
    const UIElement sounds = audio.Optional("VLG");

    // The sound manager stores these itself, as 1 for on and 2 for off.
    const UIElement music = sounds.Optional("Music");
    music.Optional("Text").SetText(Tr(Str::Settings_Audio0));
    // Wired by hand, because BindToggle would store 0 for off where the sound manager stores 2.
    if (const auto toggle = music.Optional("Toggle").Get<Toggle>()) {
        toggle->SetIsOn(Preferences::GetInt("Music", 0) == 1);
        toggle->onValueChanged.Add(&SettingsPanel::MusicToggle_OnValuedChanged);
    }
    const UIElement effects = sounds.Optional("SoundEffects");
    effects.Optional("Text").SetText(Tr(Str::Settings_Audio1));
    if (const auto toggle = effects.Optional("Toggle").Get<Toggle>()) {
        toggle->SetIsOn(Preferences::GetInt("SoundEffects", 0) == 1);
        toggle->onValueChanged.Add(&SettingsPanel::FxToggle_OnValueChanged);
    }
    // Read as start-up reads it, so that the toggle shows whether the reporter runs.
    BindToggle(sounds.Optional("BugReporting"), "BugReporting", 0, SetBugReporter);

    const UIElement texts = mGameTabT.Optional("TextEffects");
    texts.Optional("Header/Text").SetText(Tr(Str::Settings_TextEffects));
    const std::pair<const char*, Str> textRows[] = {
        {"TeamText", Str::Settings_Effect0}, {"EnemyText", Str::Settings_Effect1}, {"TapText", Str::Settings_Effect2}};
    // The key is both the name of the row's node and the name of the preference, so renaming one
    // means renaming the other.
    for (const auto& [key, text] : textRows) {
        const UIElement row = texts.Optional("VLG").Optional(key);
        row.Optional("Text").SetText(Tr(text));
        BindToggle(row, key, 1);
    }
    _InitLanguage(mGameTabT.Optional("Language"));
    mInitGame = true;
}
