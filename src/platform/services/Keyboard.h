#pragma once

#include "platform/services/Service.h"

#include <string>

namespace platform {

/// One opening of the on-screen keyboard.
struct KeyboardSession {
    enum class Status { Visible, Done, Canceled, LostFocus };

    Status status = Status::Visible;
    /// What has been typed; the game may replace it while the keyboard is visible.
    std::string text;
};

/// The on-screen keyboard. The desktop shows a text field with two buttons and takes the real keys.
class Keyboard : public Service<Keyboard> {
public:
    enum class Type { Default, NumberPad };

    /// A keyboard that is still open loses focus. Letting go of the session closes the keyboard.
    virtual std::shared_ptr<KeyboardSession> Open(const std::string& text, Type type, bool autocorrection) = 0;

    static std::unique_ptr<Keyboard> MakeDesktop();
};

} // namespace platform
