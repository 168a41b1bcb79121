#pragma once

#include "app/Prelude.h"
#include "engine/input/Pointers.h"

namespace platform {
struct KeyboardSession;
}
namespace Quorvane::Text {
class FontFilter;
}

/// Opens the on-screen keyboard and delivers what was typed, without the characters that the font cannot draw.
class UIKeyboardBut : public Component, public PointerClickHandler {
public:
    /// Never gets an empty text.
    using func = std::function<void(const std::string& str)>;

    void SetFunc(func callback) { mFunc = std::move(callback); }

    void OnPointerClick(const PointerEvent& event) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Deliver(const std::string& typed);

    std::shared_ptr<platform::KeyboardSession> mKeyboard;
    Quorvane::Text::FontFilter* mFontFilter = nullptr;
    double mNextValidate = 0;
    func mFunc;
};
