/*
 * Shows the celebration popups for a new hero, a star gained and progress towards a boss. Each
 * method loads its popup by name, gives up quietly if that fails, and then fills it from the local
 * roster or from the number passed in. The first two close by themselves after a set time, while
 * the boss popup has an exit button and is handed back to the caller.
 */
#include "screens/battle/GamePanel.h"

#include "app/audio/AudioManager.h"
#include "battle/units/UnitContent.h"
#include "content/FileMan.h"
#include "screens/ScreenCommon.h"
#include "ui/widgets/Bars.h"

using namespace Screens;

namespace {

// The popup needs elements numbered 0 to 5, since 0 marks the start and 5 the last step.
constexpr int kBossSteps = 5;

void PlayHeroVoice(int heroID)
{
    const std::string unit = Format("Hero{0}", heroID);
    UnitContent content = UnitContent::OfHero(unit);
    // The hero's bundle is attached before the voice is looked up. A missing bundle, voice or clip
    // does not hold up the popup.
    if (const auto bundle = FileMan::self->GetBundle(unit))
        content.SetBundle(bundle->mAssetBundle);
    if (const auto voice = content.Find<Fx>("FanfareFx"); voice && voice->m_AudioClip)
        AudioManager::self->PlayFx(AudioManager::UISource(), voice);
}

Str BossProgressText(int progress)
{
    if (progress == 0)
        return Str::BreadcrumbPopup_Desc_Start;
    return progress == kBossSteps ? Str::BreadcrumbPopup_Desc_Final : Str::BreadcrumbPopup_Desc_Middle;
}

} // namespace

void GamePanel::PresentHero(int heroID, bool onlyFirstName)
{
    const auto popup = UIPopup::Load("Fanfare/HeroUnlock", UIPopup::kPopupType::Menu);
    if (!popup)
        return;

    const RosterHero* hero = LocalRoster().GetHero(heroID);
    popup->SetActive(hero != nullptr, "Portrait");
    if (hero) {
        popup->SetSprite(hero->GetBanner(), "Portrait");
        PlayHeroVoice(heroID);
    }

    // A hero that the roster does not know has no name text either, and is presented without one.
    const std::string name = hero ? Tag("DisplayName_Heroes{0}", heroID) : "";
    // With onlyFirstName, "Iron Fist" becomes "Iron", and a name without a space stays whole
    // because find then returns npos. A name with a leading space is not cut, as nothing would be
    // left of it.
    popup->SetText(onlyFirstName && !name.starts_with(' ') ? name.substr(0, name.find(' ')) : name, "HeroName");
    popup->SetAutoCloseTime(3);
}

void GamePanel::StarUp(int heroID)
{
    const auto popup = UIPopup::Load("Fanfare/HeroStarUp", UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    popup->SetAutoCloseTime(5);

    const UIElement root = popup->PopupObj();
    const RosterHero* hero = LocalRoster().GetHero(heroID);
    const int stars = hero ? hero->StarLevel() : 0;
    if (hero)
        root["Portrait/Mask/Hero"].SetSprite(hero->GetPortrait());
    // With three stars, stars 0 and 1 are simply lit and star 2, the new one, is animated. A hero
    // missing from the roster counts as 0 stars, so the loop does nothing.
    for (int index = 0; index < stars; ++index) {
        const UIElement star = root[Format("Stars/star{0}", index)];
        if (index == stars - 1)
            star.Animate();
        else
            star.Tint(Color::White());
    }
    root["Ability/Card/Image"].SetSprite(SkillStarsSprite(stars));
    root["Ability/Card/Text"].SetText(Tag("AbilityName_Hero{0}_StarLevel{1}", heroID, stars));
    root["HeroName"].SetText(Tr(Str::Barracks_StarUp));
}

// Returns an empty reference if the popup cannot be loaded or lacks one of its steps, so the
// caller has to test the result.
Ref<UIPopup> GamePanel::CreateBossProgressionPopup(int progress)
{
    const auto popup = UIPopup::Load("Fanfare/BossProgress", UIPopup::kPopupType::Menu);
    if (!popup)
        return {};
    popup->SetExitBut("BG/Bottom/But");

    const UIElement middle = popup->Find("BG/Middle");
    const auto step = [&](int number) { return middle.Optional(Format("HLG/{0}", number)); };
    for (int number = 0; number <= kBossSteps; ++number) {
        if (!step(number)) {
            Log::Warning("Couldnt find some of the Caret transforms");
            return {};
        }
        // At progress 3, steps 1 and 2 get their check mark and step 3 is left for the bar to
        // reach. At progress 5 steps 1 to 5 are checked at once.
        if (number > 0 && (number < progress || progress == kBossSteps)) {
            step(number)["Image"].Hide();
            step(number)["Check"].Show();
        }
    }

    if (const auto bar = middle.Optional("BarBG/Bar").Get<UIBarFill>()) {
        const auto share = [](int steps) { return static_cast<float>(steps) / kBossSteps; };
        // The bar grows by one step, for progress 3 from 0.4 to 0.6.
        bar->Activate(share(progress - 1), share(progress), 0.5f);
        // The reached step is captured by value because the function may run after this method has
        // returned.
        bar->SetEndFunction([reached = step(progress)] {
            reached["Image"].Animate();
            reached.Optional("particle").Show();
        });
    }
    popup->SetText(Tr(BossProgressText(progress)), "BG/Bottom/0");
    const bool rewarded = progress > 0 && progress < kBossSteps;
    popup->SetText(Tr(rewarded ? Str::Guild_Ladder_Collect : Str::Return_Continue), "BG/Bottom/But/Text");
    return popup;
}
