#pragma once

#include "app/Prelude.h"

namespace engine {
class Button;
class Text;
} // namespace engine

/// Tells the player how large the content download is, each time it is shown.
class DownloadConfirmPopup : public Component {
public:
    void Bind(Fields& f) override;

protected:
    void OnEnable() override;

private:
    Ref<Text> m_Title;
    Ref<Text> m_Message;
    Ref<Text> m_ButtonText;
    Ref<Button> m_OKButton;
};
