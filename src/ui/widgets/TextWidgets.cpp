/*
 * Changes texts over time or on a click. Dialog reveals a text character by character: SetText
 * stores it, Show starts it, and OnUpdate uncovers it and then raises TextComplete.
 * LeftRightPicker steps through choices in a circle with two arrow buttons. MarqueeText moves a
 * window of fixed length along a string that is too long. Dialog and MarqueeText count decoded
 * characters instead of bytes, through Characters.
 */
#include "ui/widgets/TextWidgets.h"

#include "app/LogManager.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"

#include <utf8.h>

REGISTER_COMPONENT(Dialog);
REGISTER_COMPONENT(LeftRightPicker);
REGISTER_COMPONENT(MarqueeText);

namespace {

std::u32string Characters(std::string_view text)
{
    // Broken sequences are replaced first, because the conversion throws on them.
    return utf8::utf8to32(utf8::replace_invalid(text));
}

} // namespace

void Dialog::Bind(Fields& f)
{
    f("m_Speed", m_Speed);
    f("m_TextUI", m_TextUI);
}

void Dialog::SetText(std::string text)
{
    // Nothing appears yet: Show puts the text on screen, so it has to be called after this.
    mText = std::move(text);
    mCharacters = static_cast<int>(Characters(mText).size());
    LOG_INFO(Tutorial, "Set text to ***{0}*** and length to {1}", mText, mCharacters);
}

void Dialog::Show(LocaleIds::kStrings stringID)
{
    LOG_INFO(Tutorial, "Set identifier to {0}", LocaleIds::NameOf(stringID));
    mStringID = stringID;
    m_TextUI->SetText(mText);
    m_TextUI->SetMaxVisibleCharacters(0);
    mCurrentCharacter = 0;
    mStartTime = Time::Real();
}

void Dialog::ClearUIText()
{
    LOG_INFO(Tutorial, "Clearing ***{0}***", m_TextUI->GetText());
    m_TextUI->SetText({});
}

void Dialog::OnUpdate()
{
    // An empty text stops here, so TextComplete is not raised for it.
    if (mText.empty() || !mStartTime || Time::Real() - *mStartTime <= m_Speed)
        return;

    m_TextUI->SetMaxVisibleCharacters(mCurrentCharacter);
    // For "Hi" the steps show 0, 1 and 2 characters, and the third one raises the event.
    if (mCurrentCharacter++ < mCharacters) {
        mStartTime = Time::Real();
    } else {
        // Stopped before the event, so a handler may call Show for the next text without having
        // its start time wiped.
        mStartTime.reset();
        TextComplete.Raise(mStringID);
    }
}

void LeftRightPicker::Bind(Fields& f)
{
    f("leftButton", leftButton);
    f("rightButton", rightButton);
    f("selectionText", selectionText);
}

void LeftRightPicker::SetUp(std::vector<std::string> choices, int defaultIndex)
{
    mChoicesList = std::move(choices);
    mIndex = defaultIndex >= 0 && defaultIndex < std::ssize(mChoicesList) ? defaultIndex : 0;
    for (const bool isForward : {false, true}) {
        if (const Ref<Button>& arrow = isForward ? rightButton : leftButton) {
            // Without this, a second SetUp would make each click step twice. It removes listeners
            // added elsewhere too.
            arrow->onClick.Clear();
            arrow->onClick.Add(this, [this, isForward] { ChangeSelection(isForward); });
        }
    }
    UpdateText();
}

void LeftRightPicker::ChangeSelection(bool isForward)
{
    // Going back adds count - 1 to avoid a negative index: with 3 choices, 0 leads to (0 + 2) % 3
    // = 2.
    if (const int count = static_cast<int>(mChoicesList.size()); count > 0)
        mIndex = (mIndex + (isForward ? 1 : count - 1)) % count;
    UpdateText();
}

void LeftRightPicker::UpdateText()
{
    if (selectionText)
        selectionText->SetText(GetSelectedString());
}

std::string LeftRightPicker::GetSelectedString() const
{
    return mChoicesList.empty() ? std::string() : mChoicesList[mIndex];
}

void MarqueeText::Bind(Fields& f)
{
    f("mFormatString", mFormatString);
    f("mString", mString);
    f("mWaitTime", mWaitTime);
    f("mLetterCount", mLetterCount);
    f("mText", mText);
}

void MarqueeText::Setup(std::string str, int count, const Ref<Text>& textComponent, std::string formattedStr)
{
    mString = std::move(str);
    mLetterCount = count;
    mText = textComponent;
    mFormatString = std::move(formattedStr);
}

void MarqueeText::OnStart()
{
    mTimer = Time::Now();
}

void MarqueeText::OnUpdate()
{
    std::u32string ring = Characters(mString);
    if (std::ssize(ring) < mLetterCount)
        return ShowWindow(mString);
    if (Time::Now() < mTimer + mWaitTime)
        return;

    mTimer = Time::Now();
    // The space parts the end from the beginning when the text comes round.
    ring += U' ';
    // The remainder also brings the index back into range when Setup has given a shorter text.
    mIndex = (mIndex + 1) % ring.size();
    // Doubling the ring lets a window run past its end: "ABCD" with 3 letters at index 3 gives "D
    // A". A negative count gives an empty window.
    ShowWindow(utf8::utf32to8((ring + ring).substr(mIndex, std::max(mLetterCount, 0))));
}

void MarqueeText::ShowWindow(std::string_view window)
{
    if (!mText)
        return;
    // The text is as a rule another player's name.
    const std::string literal = Text::Escape(window);
    // Only the window is escaped, so markup in the format string still works.
    mText->SetText(mFormatString.empty() ? literal : Format(mFormatString, literal));
}
