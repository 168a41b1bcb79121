#pragma once

#include "app/Prelude.h"
#include "engine/input/Pointers.h"

class UIPopup;
namespace engine {
class Text;
}

/// A clickable text whose callback finds the link under the pointer. It can close the popup that it stands in.
class UILinkText : public Component, public PointerClickHandler {
public:
    using func = std::function<void(UILinkText& but, Text& text)>;

    void SetFunc(func callback) { mFunc = std::move(callback); }
    void LinkPopup(const Ref<UIPopup>& popup);
    void DestroyPopup();

    void OnPointerClick(const PointerEvent& event) override;
    void Bind(Fields& f) override;

protected:
    void OnStart() override;

private:
    Ref<Text> mText;
    Ref<UIPopup> mPopup;
    func mFunc;
};
