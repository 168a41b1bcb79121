#pragma once

#include "app/Prelude.h"
#include "engine/input/Pointers.h"
#include "engine/widgets/Widget.h"

class Inventory;
class RosterHero;

/// Help that shows while the pointer is over the node. All tooltips share one box, which belongs to the last entered.
class HoverTooltip : public Component, public PointerEnterHandler, public PointerExitHandler {
public:
    // These add a HoverTooltip to a node that has none.
    static HoverTooltip& On(const Ref<Node>& gameObj);
    static void SetTooltip(const Ref<Node>& gameObj, std::string strText);
    static void SetGearTooltip(const Ref<Node>& gameObj, const Inventory* inv, int itemID);
    static void SetSoulstoneTooltip(const Ref<Node>& gameObj, const RosterHero& rHero);
    static void SetNextGuildVIPTooltip(const Ref<Node>& gameObj, int vipLevelToShow);

    /// The box hangs by its pivot from the node's world position plus the offset.
    void SetTooltip(std::string tip, Vec3 offset = {0, 1, 0}, Vec2 pivot = {0, 0});
    void RefreshTooltip();
    void SetPivot(float x, float y) { mPivot = {x, y}; }
    /// Takes effect when the box is next shown.
    void FormatText(int size, Align anchor);

    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override { _TurnOff(); }

private:
    static constexpr int kDefaultTextSize = 18;
    static constexpr double kTapLingerSeconds = 2.5;

    static Ref<Node> Box();
    bool IsHovered() const;
    void PlaceBox();
    void _TurnOff();

    static inline Ref<Node> mTooltipBox;
    static inline Ref<HoverTooltip> sHovered;

    std::string mTooltip;
    Align mTextAnchor = Align::Left;
    int mTextsize = kDefaultTextSize;
    Vec3 mOffset{};
    Vec2 mPivot{};
    /// After a tap, the unscaled time at which the box goes.
    std::optional<double> mLingersUntil;
};
