#pragma once

#include "app/Prelude.h"
#include "screens/UIElement.h"
#include "screens/meta/SlidingPanel.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

/// The settings screen: sound, floating texts and language on one tab; reminders, links, credits and the version on
/// the other. Every control shows and changes a preference or the service behind it, at once.
class SettingsPanel : public SlidingPanel {
public:
    enum class kTabs { Game, System, Length };

    /// By language id minus one.
    static constexpr std::array<std::string_view, 8> kLangCodes = {"en-US", "fr-FR", "it-IT", "es-LA",
                                                                   "pt-BR", "ja-JA", "ko-KO", "ru-RU"};

    static inline Ref<SettingsPanel> self;

    using Panel::Init;
    void Init(Ref<Node> obj) override;

    /// The id of the language that the stored locale names, else of the device's language.
    static int LanguageIdOf(std::string_view locale);

private:
    void _SetupTabs();
    void _ChangeTab(kTabs tab);
    void _HighlightTab(kTabs tab);
    void _SetLanguage();
    void _InitGameTab();
    void _InitSystemTab();
    static void MusicToggle_OnValuedChanged(bool on);
    static void FxToggle_OnValueChanged(bool on);

    // The language list and its switch.
    void _InitLanguage(const UIElement& section);
    void languageChosen(int index, const std::string& content);
    void _SaveLanguage(int languageId);
    void _OnLanguageDecision(const std::string& buttonName, int languageId);
    void _ShowWaiting() const;

    void _InitNotifications(const UIElement& section);
    void _InitLinks(const UIElement& section);
    void _OnCreditsBut();

    std::vector<UIElement> mTabImgs;
    std::vector<UIElement> mTabObjs;
    bool mInitGame = false;
    bool mInitSystem = false;
    UIElement mGameTabT;
    UIElement mSystemTabT;
    UIElement mLanuageContentT;
    UIElement mLanguageSaveBut;
    int mChosenLanguageID = 1;
    /// The ids of the entries of the language list, in its order.
    std::vector<int> mListedLanguageIds;
};
