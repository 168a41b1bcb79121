#pragma once

#include "engine/widgets/Button.h"

#include <functional>
#include <string>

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

    std::string mText;
    int mLimit = 0; ///< 0 means no limit.
    bool mDigitsOnly = false;
    bool mFocused = false;
    float mBlink = 0;
};

} // namespace engine
