#pragma once

#include "app/Prelude.h"

class UIBut;

/// Turns the UIBut children "0", "1" and so on of a node into tabs. The first is selected to begin with.
class UITabBar : public Tracked {
public:
    using func = std::function<void(int index)>;

    UITabBar(const Ref<Node>& rootRT, int tabCount, Color color, Color selectedColor, func callback);

    /// Shows a tab as the selected one, without a callback.
    void SelectTab(int index);
    void Close() {}

private:
    void OnTabBut(UIBut& but, bool down);

    std::vector<Ref<Node>> mTabRTs;
    Color mColor;
    Color mSelectedColor;
    func mFunc;
};
