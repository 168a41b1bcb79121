/*
 * Binds the login screen's widgets and starts the login through AccountManager: at once on
 * opening, from the play button, or when a scheduled time is reached. Widgets are looked up by
 * name under LoginCanvas and most uses check for a missing one, so the panel also works without
 * that canvas. Status messages and the loading tips take turns, and the debug methods keep a typed
 * name as the device id.
 */
#include "screens/meta/LoginPanel.h"

#include "app/Game.h"
#include "app/GameVersion.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "online/AccountManager.h"
#include "online/RelogOperation.h"
#include "platform/Preferences.h"
#include "platform/services/Device.h"
#include "screens/meta/LoadPanelMB.h"

REGISTER_PANEL(LoginPanel);

void LoginPanel::Init(Ref<Node> root)
{
    Panel::Init(root);
    self = this;
    SetAlwaysUpdate(true);
    // Taken once, at opening: a panel opened outside the Login state counts as an overlay for its
    // whole life, and its play button then does not log in.
    mIsOverlay = Game::self->State() != Game::kState::Login;

    mLoginCanvas = root->Find("LoginCanvas");
    if (mLoginCanvas)
        BindElements();
    DisablePlayButton();
    // While a relog is under way the panel starts no login of its own.
    if (!RelogOperation::InProgress())
        Login();
}

void LoginPanel::BindElements()
{
    mUsernameInputField = mLoginCanvas->Find<TextField>("UserName");
    BindPlayButton();
    mStatusText = mLoginCanvas->Find<Text>("StatusText");
    if (const Ref<Text> version = mLoginCanvas->Find<Text>("VersionTxt"))
        version->SetText(GameVersion::GetVersion() + " " + GameVersion::BuildType());
    mTutorialSkip = mLoginCanvas->Find<Toggle>("Toggle");

    // Hidden widgets stay bound, so their text and state can still be read and set.
    for (const Ref<Component>& hidden :
         std::array<Ref<Component>, 3>{mUsernameInputField, mTutorialSkip, mPlayButtonText}) {
        if (hidden)
            hidden->GetNode().SetActive(false);
    }
}

void LoginPanel::BindPlayButton()
{
    mPlayButton = mLoginCanvas->Find<Button>("PlayBut");
    mPlayButtonText = mLoginCanvas->Find<Text>("PlayBut/Text");
    if (mPlayButtonText)
        mPlayButtonText->SetText(Locale::self->GetString(LocaleIds::kStrings::Login_Play));
    if (mPlayButton) {
        // Clearing first keeps a single handler on the button, so one click means one call.
        mPlayButton->onClick.Clear();
        mPlayButton->onClick.Add(this, &LoginPanel::OnPlayButton_Clicked);
    }
}

void LoginPanel::Update()
{
    // A reference to the shared value, so zeroing it below cancels the schedule. It holds a point
    // in real time, not a duration: 120 logs in at the first update after 120 s, and zero means
    // nothing is scheduled.
    float& wait = GameValues::self->m_LoginWait;
    if (wait > Game::kFloatEpsilon && wait < Time::Real()) {
        Login();
        wait = 0;
    }
}

void LoginPanel::Destroy()
{
    Panel::Destroy();
    // Leaves the registration alone if a newer panel has taken it over.
    if (self.Get() == this)
        self = nullptr;
}

void LoginPanel::Login()
{
    AccountManager::self->Login();
}

std::optional<std::string> LoginPanel::TutorialSkipText() const
{
    // No value means that no skip is asked for; an empty field with the toggle on still returns a
    // value, the empty string.
    if (mTutorialSkip && mTutorialSkip->IsOn() && mUsernameInputField)
        return mUsernameInputField->GetText();
    return std::nullopt;
}

void LoginPanel::OnPlayButton_Clicked() const
{
    if (!mIsOverlay)
        Login();
}

void LoginPanel::SetPlayButtonEnabled(bool enabled)
{
    // Button and caption change together or not at all, so the grey caption keeps matching a
    // button that cannot be pressed.
    if (!mPlayButton || !mPlayButtonText || mPlayButton->Interactable() == enabled)
        return;
    mPlayButton->SetInteractable(enabled);
    mPlayButtonText->SetColor(enabled ? Color::White() : Color::Gray());
}

void LoginPanel::_SetStatusText(const std::string& text)
{
    // Tips end before the message appears; _ClearStatusText brings them back in the reverse order.
    if (LoadPanelMB::self)
        LoadPanelMB::self->ShowTips(false);
    if (mStatusText)
        mStatusText->SetText(text);
}

void LoginPanel::_ClearStatusText()
{
    if (mStatusText)
        mStatusText->SetText("");
    if (LoadPanelMB::self)
        LoadPanelMB::self->ShowTips(true);
}

void LoginPanel::_ShowUpdatePopup()
{
    const Ref<Button> yes = mLoginCanvas ? mLoginCanvas->Find<Button>("UpdateGame/BG/YesBut") : nullptr;
    if (!yes)
        return;
    yes->onClick.Clear();
    yes->onClick.Add(&LoginPanel::_GoToStore);
    // The popup is shown only once its button leads to the store.
    mLoginCanvas->Find("UpdateGame")->SetActive(true);
}

void LoginPanel::_GoToStore()
{
    platform::Device::Get().OpenUrl(GameVersion::StoreURL());
}

void LoginPanel::InitDebug()
{
    const std::optional<std::string>& overrideId = Game::self->OverrideDeviceID();
    // An override wins over the saved name and is not written into the input field.
    GameValues::self->m_DeviceID = overrideId.value_or(platform::Preferences::GetString(kLoginDebugId));
    if (!overrideId && mUsernameInputField)
        mUsernameInputField->SetText(GameValues::self->m_DeviceID);
}

void LoginPanel::OnUsernameInputField_ValueChanged(const std::string& text)
{
    // An empty name cannot be submitted with the play button.
    SetPlayButtonEnabled(!text.empty());
}

void LoginPanel::OnUsernameInputField_EndEdit(const std::string& name)
{
    GameValues::self->SetUsername(name);
    DebugOnUsernameInputField_EndEdit(name);
}

void LoginPanel::DebugOnUsernameInputField_EndEdit(const std::string& name)
{
    // Saved under the key that InitDebug reads, so the name returns as the device id there unless
    // an override is set.
    platform::Preferences::SetString(kLoginDebugId, name);
    GameValues::self->m_DeviceID = name;
}
