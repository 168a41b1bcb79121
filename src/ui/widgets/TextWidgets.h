#pragma once

#include "app/Prelude.h"
#include "content/LocaleIds.h"

namespace engine {
class Button;
class Text;
} // namespace engine

/// Speech that is typed out character by character, in real time.
class Dialog : public Component {
public:
    /// The seconds between two characters.
    float m_Speed = 0;
    Ref<Text> m_TextUI;
    /// Raised once, when the whole text is visible.
    Event<LocaleIds::kStrings> TextComplete;

    void SetText(std::string text);
    /// Starts typing the text that was set, which TextComplete will call by this id.
    void Show(LocaleIds::kStrings stringID);
    void ClearUIText();

    void Bind(Fields& f) override;

protected:
    void OnUpdate() override;

private:
    std::string mText;
    int mCharacters = 0;
    /// The real time of the last step; none while idle.
    std::optional<double> mStartTime;
    int mCurrentCharacter = 0;
    LocaleIds::kStrings mStringID = LocaleIds::kStrings::None;
};

/// Steps through a list of choices with two arrow buttons, wrapping at both ends.
class LeftRightPicker : public Component {
public:
    Ref<Button> leftButton;
    Ref<Button> rightButton;
    Ref<Text> selectionText;

    void SetUp(std::vector<std::string> choices, int defaultIndex);
    void ChangeSelection(bool isForward);
    void UpdateText();
    int GetSelectedIndex() const { return mIndex; }
    /// Empty when there are no choices.
    std::string GetSelectedString() const;

    void Bind(Fields& f) override;

private:
    std::vector<std::string> mChoicesList{""};
    int mIndex = 0;
};

/// A ticker: a window of fixed width that moves over a longer text, shown inside a format.
class MarqueeText : public Component {
public:
    /// The format has {0} for the window; an empty one shows the window alone.
    void Setup(std::string str, int count, const Ref<Text>& textComponent, std::string formattedStr);

    void Bind(Fields& f) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void ShowWindow(std::string_view window);

    std::string mFormatString = "Join <color=#ffbd00>{0}</color> In Battle!";
    std::string mString;
    float mWaitTime = 0.15f;
    double mTimer = 0;
    int mLetterCount = 0;
    /// Where the window starts in the text followed by one blank, which is read as a ring.
    std::size_t mIndex = 0;
    Ref<Text> mText;
};
