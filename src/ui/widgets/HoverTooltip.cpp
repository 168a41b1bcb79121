/*
 * Attaches help texts to nodes and shows them in one popup box that all instances share. The
 * static setters compose a text and store it, with offset and pivot, in the node's own
 * HoverTooltip. Entering a node makes its tooltip the owner of the box through sHovered and fills
 * the box. From then on only the owner moves, refreshes or hides it, until the pointer leaves, the
 * time after a tap runs out or the component is disabled.
 */
#include "ui/widgets/HoverTooltip.h"

#include "content/Locale.h"
#include "content/design/ItemValues.h"
#include "engine/render/Screen.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Text.h"
#include "profile/Inventory.h"
#include "profile/RosterHero.h"
#include "profile/UserData.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

REGISTER_COMPONENT(HoverTooltip);

using LocaleIds::kStrings;

HoverTooltip& HoverTooltip::On(const Ref<Node>& gameObj)
{
    return *gameObj->GetOrAdd<HoverTooltip>();
}

void HoverTooltip::SetTooltip(const Ref<Node>& gameObj, std::string strText)
{
    HoverTooltip& tooltip = On(gameObj);
    tooltip.SetTooltip(std::move(strText));
    // Must follow the call above, which sets the pivot back to its default.
    tooltip.SetPivot(0.5f, 0);
}

void HoverTooltip::SetGearTooltip(const Ref<Node>& gameObj, const Inventory* inv, int itemID)
{
    // For an unknown item the node keeps whatever tooltip it had.
    const std::optional<SQL::Items> item = ItemValues::self->Get(itemID);
    if (!item)
        return;

    Locale& locale = *Locale::self;
    // Without an inventory, or without an entry for the item, the text shows 0 fragments.
    const Inventory::GearFragment* fragments = inv ? inv->GetGearFragment(itemID) : nullptr;
    const std::string name = locale.GetStringByTag(Format("DisplayName_Items{0}", itemID));
    std::string text = locale.GetString(kStrings::Tooltip_Gear, name, item->RarityId,
                                        fragments ? fragments->Count() : 0, item->Pieces);
    for (const SQL::ItemStat& stat : ItemValues::self->GetStats(itemID))
        text += Format("{0}: +{1}%\n", locale.GetString(RosterHero::GetStatName(stat.StatId)), stat.Val);
    SetTooltip(gameObj, std::move(text));
}

void HoverTooltip::SetSoulstoneTooltip(const Ref<Node>& gameObj, const RosterHero& rHero)
{
    SetTooltip(gameObj, Locale::self->GetString(kStrings::Tooltip_Soulstone, rHero.DisplayName(), rHero.SoulStones(),
                                                rHero.CalcSoulstonesNeeded()));
}

void HoverTooltip::SetNextGuildVIPTooltip(const Ref<Node>& gameObj, int vipLevelToShow)
{
    Locale& locale = *Locale::self;
    std::string text;
    // Levels index the table from 0: with 10 entries, 9 still gets its unlock text and 10 the text
    // for the maximum.
    if (vipLevelToShow < std::ssize(UserData::mGuildVIPlvls)) {
        const std::string unlocks = locale.GetStringByTag(Format("GuildVIP_UnlockDesc_{0}", vipLevelToShow));
        // The strings may hold a line break as a backslash and an n, which become a real one here.
        text = ReplaceAll(locale.GetString(kStrings::Tooltip_GuildVIP, vipLevelToShow, unlocks), "\\n", "\n");
    } else {
        text = locale.GetString(kStrings::Tooltip_GuildVIPMax);
    }
    On(gameObj).SetTooltip(std::move(text), {1, 0, 0}, {0, 0});
}

void HoverTooltip::SetTooltip(std::string tip, Vec3 offset, Vec2 pivot)
{
    mTooltip = std::move(tip);
    mOffset = offset;
    mPivot = pivot;
    // Each new text brings back the default size and alignment, so a caller's own FormatText must
    // come after SetTooltip.
    FormatText(kDefaultTextSize, Align::Left);
    RefreshTooltip();
}

void HoverTooltip::FormatText(int size, Align anchor)
{
    mTextsize = size;
    mTextAnchor = anchor;
}

void HoverTooltip::RefreshTooltip()
{
    // The box fits its text, so a line break at the end would show as an empty line.
    if (IsHovered())
        mTooltipBox->Find<Text>("Text")->SetText(std::string(Trim(mTooltip)));
}

Ref<Node> HoverTooltip::Box()
{
    // The box is made on first use and then kept. Before UIMan exists this returns null, which
    // callers have to check.
    if (!mTooltipBox && UIMan::self) {
        mTooltipBox = Gfx::Load("UI/Popups/TooltipPopup", UIMan::self->CanvasT());
        mTooltipBox->Get<Canvas>()->SetOverrideSorting(true);
        mTooltipBox->SetActive(false);
    }
    return mTooltipBox;
}

bool HoverTooltip::IsHovered() const
{
    return mTooltipBox && sHovered.Get() == this;
}

void HoverTooltip::OnStart()
{
    // Prepares the box ahead of the first hover. If it is too early for that, OnPointerEnter tries
    // again.
    Box();
}

void HoverTooltip::OnUpdate()
{
    if (!IsHovered())
        return;
    if (mLingersUntil && Time::Real() >= *mLingersUntil)
        return _TurnOff();
    PlaceBox();
}

void HoverTooltip::PlaceBox()
{
    RectTransform& box = *mTooltipBox->Get<RectTransform>();
    box.SetPivot(mPivot);
    const Vec3 place = GetNode().Position() + mOffset;
    // The box goes to its unshifted place first, because ScreenRect below has to measure it there
    // and not where the last frame's shift left it.
    mTooltipBox->SetPosition(place);

    // Next to an edge of the screen, the box moves just far enough to be read whole.
    const Rect area = box.ScreenRect();
    // An edge that lies inside the screen adds 0. A left edge at -30 gives a shift of +30; on a
    // screen 1000 wide, a right edge at 1040 gives -40.
    const Vec2 shift = glm::max(-area.Min(), Vec2(0)) + glm::min(Screen::kSize - area.Max(), Vec2(0));
    mTooltipBox->SetPosition(place + Vec3(shift / Canvas::kPixelsPerUnit, 0));
}

void HoverTooltip::OnPointerEnter(const PointerEvent& /*event*/)
{
    if (!Box() || mTooltip.empty())
        return;

    // Taking over here makes IsHovered false for the previous owner, so its late exit or disabling
    // can't hide the box.
    sHovered = this;
    // Entering again cancels a pending end from an earlier tap.
    mLingersUntil.reset();
    const Ref<Text> label = mTooltipBox->Find<Text>("Text");
    label->SetFontSize(static_cast<float>(mTextsize));
    label->SetAlignment(mTextAnchor);
    RefreshTooltip();
    mTooltipBox->SetActive(true);
    PlaceBox();
}

void HoverTooltip::OnPointerExit(const PointerEvent& event)
{
    // A finger leaves as it lifts, and a tap would show the help only while it is held: it stays a while to be read.
    if (event.pressed && IsHovered()) {
        mLingersUntil = Time::Real() + kTapLingerSeconds;
        return;
    }
    _TurnOff();
}

void HoverTooltip::_TurnOff()
{
    // A node that has lost the box to another may still get an exit event or be disabled, and must
    // leave the box alone.
    if (!IsHovered())
        return;
    sHovered = nullptr;
    mLingersUntil.reset();
    mTooltipBox->SetActive(false);
}
