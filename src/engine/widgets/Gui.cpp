/*
 * Shows immediate mode boxes and labels through ordinary widgets on a canvas of its own. Each call
 * to Box or Label takes the next widget from a pool, fills it in and records the element. The
 * first use in a new frame, or the layout hook, hides all the widgets and starts the pools from
 * the front again.
 */
#include "engine/widgets/Gui.h"

#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/Frame.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

#include <vector>

namespace engine::Gui {
namespace {

constexpr float kFontSize = 18;
constexpr Color kBoxColor{0, 0, 0, 0.6f};

/// The widgets that show the elements, kept from frame to frame and shown again as they are asked for.
class Shown {
public:
    Shown()
    {
        // The hook also clears the widgets when no element is asked for any more, as then nothing
        // calls Show.
        Frame::sOnLayout.Add([this] { HideAll(); });
    }

    std::span<const Element> Drawn()
    {
        if (mFrame != Time::FrameCount())
            HideAll();
        return mDrawn;
    }

    void Show(Element element)
    {
        // Called for its side effect: it clears what is left of an earlier frame before this
        // element is added.
        Drawn();
        if (!mCanvas)
            MakeCanvas();
        // The reference points into the pool's vector and holds only until the pool grows, so it
        // is used up within this call.
        Ref<Node>& widget = element.kind == Element::Kind::Box ? Next(mBoxes, mBoxesShown, &MakeBox)
                                                               : Next(mLabels, mLabelsShown, &MakeLabel);
        Place(*widget->GetOrAdd<RectTransform>(), element.rect);
        widget->GetInChildren<Text>(true)->SetPlainText(element.text);
        widget->SetActive(true);
        // The element is moved last, because its kind, rectangle and text are read above.
        mDrawn.push_back(std::move(element));
    }

private:
    /// Again after the whole scene, its persistent nodes too, has been destroyed.
    void MakeCanvas()
    {
        mCanvas = Resources::Instantiate(R"(<Canvas name="Gui" screen="true" sortingLayer="UIPopup" order="32767"/>)");
        mCanvas->MakePersistent();
        // The pooled widgets belonged to the old canvas. The counts go back to 0 with them,
        // because Next makes a widget only when the count equals the pool's size: a count of 3
        // with an empty pool would read past its end.
        mBoxes.clear();
        mLabels.clear();
        mBoxesShown = mLabelsShown = 0;
    }

    void HideAll()
    {
        mFrame = Time::FrameCount();
        mDrawn.clear();
        for (auto* shown : {&mBoxes, &mLabels}) {
            for (const Ref<Node>& widget : *shown) {
                if (widget)
                    widget->SetActive(false);
            }
        }
        mBoxesShown = mLabelsShown = 0;
    }

    Ref<Node>& Next(std::vector<Ref<Node>>& pool, std::size_t& used, Ref<Node> (*make)(const Ref<Node>&))
    {
        if (used == pool.size())
            pool.push_back(make(mCanvas));
        return pool[used++];
    }

    static Ref<Node> MakeBox(const Ref<Node>& canvas)
    {
        const Ref<Node> box = Node::Create("Box", canvas);
        // The image has no sprite, so it fills its rectangle with this plain colour.
        box->Add<Image>()->SetColor(kBoxColor);
        const Ref<Text> text = MakeText(box);
        text->SetAlignment(Align::Top);
        return box;
    }

    static Ref<Node> MakeLabel(const Ref<Node>& canvas)
    {
        const Ref<Node> label = Node::Create("Label", canvas);
        MakeText(label)->SetAlignment(Align::TopLeft);
        return label;
    }

    static Ref<Text> MakeText(const Ref<Node>& parent)
    {
        const Ref<Node> node = Node::Create("Text", parent);
        const Ref<RectTransform> rect = node->GetOrAdd<RectTransform>();
        // Anchors in the parent's opposite corners and no extra size make the text fill its
        // parent, so Place need only size the outer widget.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        const Ref<Text> text = node->Add<Text>();
        text->SetFontSize(kFontSize);
        return text;
    }

    /// From the canvas's top left corner, y downwards.
    static void Place(RectTransform& rect, const Rect& area)
    {
        rect.SetAnchorMin({0, 1});
        rect.SetAnchorMax({0, 1});
        rect.SetPivot({0, 1});
        // Widgets count y upwards, hence the minus: an area at (10, 20) has its top left corner 10
        // units right of the canvas's corner and 20 below it.
        rect.SetAnchoredPosition({area.x, -area.y});
        rect.SetSizeDelta(area.Size());
    }

    Ref<Node> mCanvas;
    std::vector<Ref<Node>> mBoxes;
    std::vector<Ref<Node>> mLabels;
    std::size_t mBoxesShown = 0;
    std::size_t mLabelsShown = 0;
    std::vector<Element> mDrawn;
    std::int64_t mFrame = -1;
};

Shown& State()
{
    // Made at the first use, so the layout hook is added once, and its captured pointer stays good
    // while the program runs.
    static Shown shown;
    return shown;
}

} // namespace

void Box(const Rect& rect, std::string_view text)
{
    State().Show({Element::Kind::Box, rect, std::string(text)});
}

void Label(const Rect& rect, std::string_view text)
{
    State().Show({Element::Kind::Label, rect, std::string(text)});
}

std::span<const Element> Drawn()
{
    return State().Drawn();
}

} // namespace engine::Gui
