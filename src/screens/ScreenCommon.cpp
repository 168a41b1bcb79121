/*
 * Gathers the small operations that screens share: reaching the local player, loading icons,
 * writing texts, opening popups and driving level-up buttons. The functions keep no state of their
 * own and work through the game's singletons, which must therefore exist before a call; only the
 * multiplayer check allows for a missing manager.
 */
#include "screens/ScreenCommon.h"

#include "app/Game.h"
#include "app/ObjectPoolMgr.h"
#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/AnimEffect.h"
#include "battle/units/Numeric.h"
#include "content/SpriteManager.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "multiplayer/NetMan.h"
#include "online/Shortcuts.h"
#include "platform/services/Device.h"
#include "ui/PopupOperations.h"
#include "ui/UIMan.h"
#include "ui/buttons/UIHoldBut.h"

#include <algorithm>

namespace Screens {
namespace {

// Callers hand in the result of a lookup that may be null and get a drawable icon back.
SpritePtr OrQuestionMark(SpritePtr sprite)
{
    return sprite ? sprite : Resources::Load<Sprite>("UI/ItemIcons/icon_QQ");
}

} // namespace

Player& LocalPlayer()
{
    return *Ref(Game::self->GetPlayer());
}

bool InMultiplayer()
{
    // Without a network manager the game counts as single-player.
    return NetMan::self && NetMan::self->IsMultiplayer();
}

std::string GoldText(double amount)
{
    return Format("<sprite=4> {0}", Numeric::Format(amount));
}

void ShowWrittenTitle(const UIElement& owner, Str title)
{
    owner["Image"].Hide();
    owner["TextBG"].Show();
    owner["TextBG"].SetText(Tr(title));
    owner["TextBG/Text"].SetText(Tr(title));
}

SpritePtr StarLevelSprite(int starLevel)
{
    return Resources::Load<Sprite>(Format("UI/Sprites/StarLevel/StarLevel{0}", starLevel));
}

SpritePtr SkillStarsSprite(int starLevel)
{
    return Resources::Load<Sprite>(Format("UI/Sprites/icon_skillstars_{0}", starLevel));
}

SpritePtr RaritySprite(int rarity)
{
    return OrQuestionMark(Resources::TryLoad<Sprite>(Format("UI/ItemIcons/Rarities/{0}", rarity)));
}

SpritePtr PowerupSprite(int typeId)
{
    return OrQuestionMark(SpriteManager::self->GetSprite(Format("UI/Powerups/{0}", typeId)));
}

void ShowTheirWords(const UIElement& element, std::string words)
{
    // An element without a Text is left as it is. Otherwise each line break becomes one space, so
    // the length of the words stays the same.
    if (const Ref<Text> text = element.Get<Text>()) {
        std::ranges::replace(words, '\n', ' ');
        text->SetPlainText(std::move(words));
    }
}

bool MenuPopupShowing()
{
    return UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu);
}

void QueueError(Str text)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", text);
}

void OpenPage(const std::string& url)
{
    if (platform::Device::Get().OpenUrl(url))
        Online::ShowToast(Str::Settings_LinkOpened);
    else
        QueueError(Str::Settings_LinkFailed);
}

void AskChoice(std::string_view title, std::string_view text, UIPopup::func onAnswer)
{
    // If the popup cannot be loaded, the question is dropped and onAnswer is not set on anything.
    const Ref<UIPopup> popup = UIPopup::Load("Choice", UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    popup->SetText(title, "Title");
    popup->SetText(text, "Text");
    popup->SetButtonFunc(std::move(onAnswer), true);
}

void FitGridCells(const UIElement& grid, int columns, Vec2 spacing, const UIElement& cellTemplate)
{
    const auto layout = grid.Get<GridGroup>();
    if (!layout || columns < 1)
        return;
    const float width = grid.Get<RectTransform>()->Width();
    // The cast cuts off the fraction, so a spacing of 10.6 gives side paddings of 10.
    const auto side = static_cast<float>(static_cast<int>(spacing.x));
    const Margins padding = layout->Padding();
    layout->SetPadding({.left = side, .top = padding.top, .right = side, .bottom = padding.bottom});
    layout->SetSpacing(spacing);
    const auto n = static_cast<float>(columns);
    // A row holds n cells, n - 1 gaps and two side paddings, hence n + 1 spacings. With width
    // 1000, 4 columns and spacing 10, a cell is 250 - 12.5 = 237.5 wide, and 4 * 237.5 + 5 * 10
    // fills the 1000.
    const float cellWidth = width / n - (n + 1) * spacing.x / n;
    const auto fitter = cellTemplate.Get<AspectFitter>();
    // The ratio is width over height, so 237.5 at a ratio of 0.5 gives 475. The test above zero
    // also prevents a division by zero.
    const float cellHeight =
        fitter && fitter->AspectRatio() > 0 ? cellWidth / fitter->AspectRatio() : layout->CellSize().y;
    layout->SetCellSize({cellWidth, cellHeight});
}

void SetButtonColor(const UIElement& button, std::string_view color)
{
    button.SetSprite(Resources::Load<Sprite>(Format("Kit/button_{0}", color)));
}

void SetAffordable(const UIElement& levelUpBut, bool affordable)
{
    levelUpBut.Tint(affordable ? Color::White() : Color::Gray());
    levelUpBut.SetGrey(!affordable);
    // A button that is being held when the gold runs out has its press cancelled as well as being
    // disabled.
    if (const auto but = levelUpBut.Get<UIHoldBut>()) {
        but->SetEnabled(affordable);
        if (!affordable)
            but->Cancel();
    }
}

void PlayEffectOn(const UIElement& element, const std::string& templatePath, const std::string& animation)
{
    // The element is checked first, so that no object is taken from the pool without a parent to
    // show it on.
    const Ref<Node> obj = element ? ObjectPoolMgr::self->GetObject(templatePath) : nullptr;
    if (!obj)
        return;
    obj->SetParent(element, Keep::Local);
    // A pooled object may still carry the position of its last use, so it is set back to the
    // parent's origin.
    obj->SetLocalPosition({0, 0, 0});
    std::make_shared<AnimEffect>(obj, animation)->Spawn();
}

void PlayLevelUpEffect(const UIElement& levelUpBut)
{
    PlayEffectOn(levelUpBut, "Effects/PortraitButEfx", "LvlBtnAnim");
    AudioManager::self->PlayRandomFx(AudioManager::MenuFxSource(), "Button_LevelUp");
}

void BuyLevels(const RosterHero& hero, int count)
{
    // CalcLevelUps needs somewhere to write the cost, but only the number of levels is used here.
    // When 10 are asked for and the gold covers 3, 3 are bought; at 0 nothing is.
    double cost = 0;
    if (const int affordable = LocalPlayer().CalcLevelUps(&hero, count, cost); affordable > 0)
        LocalPlayer().BuyLevels(hero.Id(), affordable);
}

} // namespace Screens
