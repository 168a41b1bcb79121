#pragma once

#include "content/Locale.h"
#include "engine/scene/Frame.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "guided/tutorial/TutorialPanelBehaviours.h"
#include "screens/battle/GamePanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

/// Whether the node is drawn now: active, not scaled away, and not faded out by itself or any group above it.
inline bool IsDrawn(const Node& node, float ownAlpha = 1)
{
    if (!node.IsActiveInScene() || node.Get<RectTransform>()->ScreenRect().height <= 1)
        return false;
    float alpha = ownAlpha;
    for (const Node* at = &node; at; at = at->Parent().Get()) {
        if (const auto group = at->Get<CanvasGroup>())
            alpha *= group->alpha;
    }
    return alpha > 0.01f;
}

/// The hints that ask for a tap which are drawn now, by path: the "Tap to continue" of the reward cards, chest
/// reveals and fanfares, the achievement and quest toasts' calls to claim, and the caret of a lesson's speech dialog.
inline std::vector<std::string> ShownHints()
{
    // Before the battle screen there is nothing to hand over, nor the texts to know a hint by.
    if (!GamePanel::self)
        return {};
    const std::string hints[] = {Locale::self->GetStringByTag("TapToContinue"),
                                 Locale::self->GetStringByTag("Toast_Achievement"),
                                 Locale::self->GetStringByTag("Toast_Quest")};
    std::vector<std::string> shown;
    for (const Ref<Text>& text : Node::FindAllInScene<Text>()) {
        if (std::ranges::find(hints, text->GetText()) != std::end(hints) &&
            IsDrawn(text->GetNode(), text->GetColor().a))
            shown.push_back(text->GetNode().Path());
    }
    for (const Ref<TutorialPanelDialogMB>& dialog : Node::FindAllInScene<TutorialPanelDialogMB>()) {
        if (const Ref<Node>& caret = dialog->Caret(); caret && IsDrawn(*caret))
            shown.push_back(caret->Path());
    }
    return shown;
}

/// Notes every drawn frame on which more than one hint shows, with the hints and what the caller says of the moment.
class HintsWatch : public Tracked {
public:
    explicit HintsWatch(std::function<std::string()> moment = [] { return std::string(); }) : mMoment(std::move(moment))
    {
        engine::Frame::sOnDraw.Add(this, [this] { Look(); });
    }
    ~HintsWatch() { engine::Frame::sOnDraw.RemoveAll(this); }
    HintsWatch(const HintsWatch&) = delete;
    HintsWatch& operator=(const HintsWatch&) = delete;

    /// The first frames with two hints or more, a line each.
    const std::vector<std::string>& Doubled() const { return mDoubled; }
    int FramesWithOneHint() const { return mSingle; }

private:
    void Look()
    {
        constexpr std::size_t kKept = 5;
        const std::vector<std::string> hints = ShownHints();
        if (hints.size() == 1)
            ++mSingle;
        if (hints.size() > 1 && mDoubled.size() < kKept)
            mDoubled.push_back(mMoment() + ": " + testing::PrintToString(hints));
    }

    std::function<std::string()> mMoment;
    std::vector<std::string> mDoubled;
    int mSingle = 0;
};
