#pragma once

#include "ui/Panel.h"

struct LoginResponse;

namespace engine {
class Text;
class TextField;
class Toggle;
} // namespace engine

/// Lies over the loading screen when a login has something to tell the player. It starts a login when it is created
/// outside a relog, and another whenever a wait that the server imposed has passed.
class LoginPanel : public Panel {
public:
    static constexpr const char* kLoginDebugId = "LoginDebugId";

    static inline Ref<LoginPanel> self;
    static inline Event<const LoginResponse&> sOnLogin;

    using Panel::Destroy;
    using Panel::Init;
    void Init(Ref<Node> root) override;
    void Update() override;
    void Destroy() override;

    static void Login();
    /// The text of the user name field while the tutorial toggle is on.
    std::optional<std::string> TutorialSkipText() const;

    void EnablePlayButton() { SetPlayButtonEnabled(true); }
    void DisablePlayButton() { SetPlayButtonEnabled(false); }
    /// The loading screen's tips rest while a status is shown.
    void _SetStatusText(const std::string& text);
    void _ClearStatusText();
    void _ShowUpdatePopup();

    // For logging in under a device id typed by hand.
    void InitDebug();
    void OnUsernameInputField_ValueChanged(const std::string& text);
    static void OnUsernameInputField_EndEdit(const std::string& name);
    static void DebugOnUsernameInputField_EndEdit(const std::string& name);

private:
    void BindElements();
    void BindPlayButton();
    void SetPlayButtonEnabled(bool enabled);
    void OnPlayButton_Clicked() const;
    static void _GoToStore();

    Ref<Node> mLoginCanvas;
    Ref<TextField> mUsernameInputField;
    Ref<Button> mPlayButton;
    Ref<Text> mPlayButtonText;
    Ref<Text> mStatusText;
    Ref<Toggle> mTutorialSkip;
    bool mIsOverlay = false;
};
