/*
 * Edits one line of text. While the field has the focus, OnUpdate hands the frame's keystrokes to
 * Take, which builds the new text and stores it through SetText. Refresh then brings the child
 * nodes into line with the text, focus and blink time, so whatever changes these calls it
 * afterwards. Enabled fields also list themselves in sEnabled, which AnyBeingFilled reads.
 */
#include "engine/widgets/TextField.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLayout.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

#include <algorithm>

namespace engine {

REGISTER_COMPONENT(TextField, RectTransform, Image);

void TextField::SetText(std::string text)
{
    if (text == mText)
        return;
    mText = std::move(text);
    mBlink = 0;
    Refresh();
    onValueChanged.Raise(std::string(mText));
}

void TextField::Focus()
{
    mFocused = true;
    mBlink = 0;
    Refresh();
}

void TextField::Unfocus()
{
    // Makes onEndEdit fire once per focus, even if Enter and a press elsewhere fall in one frame.
    if (!std::exchange(mFocused, false))
        return;
    Refresh();
    onEndEdit.Raise(std::string(mText));
}

TextField::~TextField()
{
    std::erase(sEnabled, this);
}

bool TextField::AnyBeingFilled()
{
    return std::ranges::any_of(sEnabled,
                               [](const TextField* field) { return field->mFocused || !field->mText.empty(); });
}

void TextField::OnEnable()
{
    sEnabled.push_back(this);
    Refresh();
}

void TextField::OnDisable()
{
    std::erase(sEnabled, this);
    // Drops the focus without raising onEndEdit.
    mFocused = false;
}

void TextField::OnUpdate()
{
    if (!mFocused)
        return;
    for (const Keystroke& stroke : Input::Keystrokes()) {
        // Enter or Escape may end the focus midway; the frame's remaining strokes are then
        // dropped.
        if (mFocused)
            Take(stroke);
    }
    if (!Responds() || (Input::PointerPressed() && !RT().ContainsScreenPoint(Input::PointerPosition())))
        Unfocus();
    mBlink += Time::UnscaledDelta();
    Refresh();
}

void TextField::Take(const Keystroke& stroke)
{
    if (stroke.key == Key::Enter || stroke.key == Key::Escape) {
        Unfocus();
        return;
    }
    // Works on whole code points, so that Backspace never leaves half a UTF-8 sequence.
    std::u32string codes = DecodeUtf8(mText);
    if (stroke.key == Key::Backspace && !codes.empty())
        codes.pop_back();
    for (char32_t code : DecodeUtf8(stroke.text)) {
        const int length = static_cast<int>(codes.size());
        if (onValidateInput)
            code = onValidateInput(EncodeUtf8(codes), length, code);
        // A validator's 0 fails both tests, and so adds nothing.
        const bool allowed = mDigitsOnly ? code >= '0' && code <= '9' : code >= ' ';
        if (allowed && (mLimit <= 0 || length < mLimit))
            codes.push_back(code);
    }
    SetText(EncodeUtf8(codes));
}

void TextField::Refresh()
{
    if (const Ref<Node> placeholder = GetNode().TryFind("Placeholder"))
        placeholder->SetActive(mText.empty() && !mFocused);
    const Ref<Text> label = GetNode().TryFind<Text>("Text");
    if (!label)
        return;
    label->SetPlainText(mText);

    const Ref<Node> caret = GetNode().TryFind("Caret");
    if (!caret)
        return;
    // Shown for the first 0.6 of each second: a blink time of 1.7 leaves 0.7, which hides it.
    caret->SetActive(mFocused && std::fmod(mBlink, 1.0f) < 0.6f);
    const Rect area = label->RT().GetRect();
    const auto& places = label->Layout().places;
    // An empty text has no last glyph to follow, so the alignment places the caret: centred in a
    // width of 200, it stands at 100.
    const float end =
        places.empty() ? area.width * AlignFactors(label->Alignment()).x : places.back().pen.x + places.back().advance;
    caret->SetLocalPosition(label->GetNode().LocalPosition() + Vec3(area.x + end, area.Center().y, 0));
}

void TextField::Bind(Fields& f)
{
    Control::Bind(f);
    f("text", mText);
    f("limit", mLimit);
    f("digits", mDigitsOnly);
}

} // namespace engine
