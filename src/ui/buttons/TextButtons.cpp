// The buttons that deal in text: keyboard entry, links and tabs.

#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "platform/services/Keyboard.h"
#include "ui/UIPopup.h"
#include "ui/buttons/UIBut.h"
#include "ui/buttons/UIKeyboardBut.h"
#include "ui/buttons/UILinkText.h"
#include "ui/buttons/UITabBar.h"
#include "ui/text/TextFilters.h"

REGISTER_COMPONENT(UIKeyboardBut);
REGISTER_COMPONENT(UILinkText);

namespace {

constexpr double kValidateSeconds = 0.5;
constexpr float kUnselectedTextAlpha = 0.7f;

} // namespace

void UIKeyboardBut::OnCreate()
{
    mFontFilter = TextFilters::self->GetFilter<FontFilter>(TextFilters::kFontFilter);
}

void UIKeyboardBut::OnPointerClick(const PointerEvent& /*event*/)
{
    mKeyboard = platform::Keyboard::Get().Open("", platform::Keyboard::Type::Default, true);
}

void UIKeyboardBut::OnUpdate()
{
    using Status = platform::KeyboardSession::Status;
    // Without the font filter nothing typed is delivered, as Deliver uses the filter without a
    // test.
    if (!mKeyboard || !mFontFilter)
        return;

    if (mKeyboard->status != Status::Visible) {
        // The session is dropped before delivery, so its text is delivered once, and a keyboard
        // opened from the callback is not lost. A session that ended in any status but Done is
        // thrown away.
        const auto closed = std::exchange(mKeyboard, nullptr);
        if (closed->status == Status::Done)
            Deliver(closed->text);
    } else if (Time::UnscaledNow() > mNextValidate) {
        // Cleans the text while the player types, at most every half second and in unscaled time,
        // so a paused game does not stop it.
        mKeyboard->text = mFontFilter->Filter(mKeyboard->text);
        mNextValidate = Time::UnscaledNow() + kValidateSeconds;
    }
}

void UIKeyboardBut::Deliver(const std::string& typed)
{
    // Filtered once more, because characters typed since the last half-second pass are still raw.
    // A text that the filter empties is not reported.
    const std::string text = mFontFilter->Filter(typed);
    if (const func callback = mFunc; callback && !text.empty())
        callback(text);
}

void UILinkText::Bind(Fields& f)
{
    f("mText", mText);
}

void UILinkText::OnStart()
{
    // A text assigned through the bound field takes precedence over the one on this node.
    if (!mText)
        mText = GetNode().Get<Text>();
}

void UILinkText::OnPointerClick(const PointerEvent& /*event*/)
{
    if (const func callback = mFunc; callback && mText)
        callback(*this, *mText);
}

void UILinkText::LinkPopup(const Ref<UIPopup>& popup)
{
    mPopup = popup;
}

void UILinkText::DestroyPopup()
{
    if (mPopup)
        mPopup->Destruct();
}

UITabBar::UITabBar(const Ref<Node>& rootRT, int tabCount, Color color, Color selectedColor, func callback)
    : mColor(color), mSelectedColor(selectedColor), mFunc(std::move(callback))
{
    for (int index = 0; index < tabCount; ++index) {
        // The tabs must be named by their index and carry a UIBut: a count of 3 needs "0", "1" and
        // "2". The index is stored as an int, the type that OnTabBut asks for; another type would
        // throw there.
        const Ref<UIBut> tab = rootRT->Find<UIBut>(std::to_string(index));
        tab->SetFunc(Guard(this, &UITabBar::OnTabBut), index);
        mTabRTs.emplace_back(&tab->GetNode());
    }
    // Only colours the first tab; the callback is not called for it.
    SelectTab(0);
}

void UITabBar::SelectTab(int index)
{
    for (int i = 0; i < std::ssize(mTabRTs); ++i) {
        // An index that matches no tab leaves them all unselected.
        const bool selected = i == index;
        if (const Ref<Text> label = mTabRTs[i]->TryFind<Text>("Text"))
            label->SetColor(Color::White().WithAlpha(selected ? 1 : kUnselectedTextAlpha));
        if (const Ref<Image> image = mTabRTs[i]->Get<Image>())
            image->SetColor(selected ? mSelectedColor : mColor);
    }
}

void UITabBar::OnTabBut(UIBut& but, bool down)
{
    if (down)
        return;
    const int index = but.UserData<int>();
    // The colours change before the callback runs, so a callback that selects another tab has the
    // last word.
    SelectTab(index);
    if (const func callback = mFunc)
        callback(index);
}
