#pragma once

#include "engine/widgets/Button.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Keystroke;

/// One line of text that the player edits after a click. It shows its text in the child "Text", the child
/// "Placeholder" while it is empty, and the child "Caret" while it has the focus.
class TextField : public Control {
public:
    /// Gets the text so far, the position and the typed character; gives the character to add, or 0 for none.
    std::function<char32_t(const std::string& text, int index, char32_t typed)> onValidateInput;
    Event<const std::string&> onValueChanged;
    /// Raised when the focus is lost, by Enter, Escape or a press elsewhere.
    Event<const std::string&> onEndEdit;

    ~TextField() override;

    /// Whether a form is being filled in: a field that is enabled has the focus or holds text. Popups that open by
    /// themselves wait for that to end, so as not to come between the player and what they are typing.
    static bool AnyBeingFilled();

    const std::string& GetText() const { return mText; }
    void SetText(std::string text);
    void Focus();
    void Unfocus();

    void Bind(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void Clicked() override { Focus(); }

private:
    void Take(const Keystroke& stroke);
    void Refresh();

    /// The fields that are enabled now.
    static inline std::vector<const TextField*> sEnabled;

    std::string mText;
    int mLimit = 0; ///< 0 means no limit.
    bool mDigitsOnly = false;
    bool mFocused = false;
    float mBlink = 0;
};

} // namespace engine
