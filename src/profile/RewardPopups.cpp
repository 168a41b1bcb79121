/*
 * Builds the popups that reveal rewards, and the short notices. The count-up reveals start in
 * QueueReveal, which loads the shared popup, connects its buttons and passes the figures to its
 * RewardPopup; the caller then sets the picture, the chest and, in most cases, the music. Gold,
 * tickets and powerups load simpler popups of their own. Parts of a popup are found by path, so
 * the strings here must match the node names in the loaded layouts.
 */
#include "profile/RewardPopups.h"

#include "app/Game.h"
#include "app/audio/AudioManager.h"
#include "content/Locale.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "profile/RosterHero.h"
#include "screens/shop/RewardPopup.h"
#include "ui/PopupOperations.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"
#include "ui/tweens/AnimateImage.h"

namespace RewardPopups {
namespace {

constexpr float kAudioFade = 0.2f;
constexpr float kChestFramesPerSecond = 12;

// Decides whether chest music is forced. Without a Game nothing counts as frozen.
bool IsBattleFrozen()
{
    return Game::self && Game::self->Frozen();
}

Ref<UIPopup> QueueReward(const std::string& name)
{
    return UIPopup::Load(name, UIPopup::kPopupType::Rewards);
}

void PlayMusic(const std::string& group, bool forced)
{
    AudioManager::self->PlayRandomMusic(group, kAudioFade, kAudioFade, forced);
}

// The result is dereferenced unchecked, so the path must name a node that carries an Image.
Image& ImageAt(const UIPopup& popup, std::string_view path)
{
    return *popup.PopupObj()->Find<Image>(path);
}

void _RewardBGBut(const std::string& name, UIPopup& popup)
{
    // A touch on the background closes the popup, while the skip button only tells the animator to
    // finish and leaves the popup open. Other button names do nothing here.
    if (name == "BG")
        popup.Destruct();
    else if (name == "SkipBut")
        popup.PopupObj()->Get<Animator>()->SetBool("Finished", true);
}

Ref<UIPopup> QueueReveal(const CountUp& countUp)
{
    auto popup = QueueReward("PrestigeReward");
    popup->SetButtonFunc([popup](const std::string& name) { _RewardBGBut(name, *popup); }, false);
    popup->PopupObj()->Get<RewardPopup>()->Setup(popup->Find("BarBG/Bar"), countUp.barStart, countUp.barMax,
                                                 countUp.barEnd);
    popup->SetText(Format("x{0}", countUp.count), "Reward/Text");
    popup->SetText(countUp.rewardName, "Name");
    return popup;
}

/// Replaces the door chest by a case that opens with the frames of this chest.
void DressAsCase(UIPopup& popup, const std::string& chestID)
{
    popup.SetActive(false, "IlveraChest");
    popup.SetActive(true, "RegChest");
    // The chest id names the folder of frames, so "chest_3" loads from "UI/ChestAnims/chest_3".
    const auto frames = Resources::LoadAll<Sprite>("UI/ChestAnims/" + chestID);
    const auto animation = popup.Find("RegChest")->Add<AnimateImage>();
    animation->SetSprites(frames);
    animation->SetFPS(kChestFramesPerSecond);
    // The case opens a single time. A loop would close and reopen it.
    animation->SetIsLoop(false);
    animation->Play();
    // Only the image turns clear; the node itself stays active.
    ImageAt(popup, "EndChestFrame").SetColor(Color::Clear());
    // The last frame becomes the still picture of the opened case. Without frames there is no last
    // one to take, and the end picture stays as it was loaded.
    if (!frames.empty()) {
        ImageAt(popup, "EndCaseFrame").SetSprite(frames.back());
        ImageAt(popup, "EndCaseFrame").SetColor(Color::White());
    }
}

void DressAsSparklingCase(UIPopup& popup, const std::string& chestID)
{
    DressAsCase(popup, chestID);
    // The sparkle is a child of EndCaseFrame, so hiding that frame hides the sparkle too, as
    // AddHeroParticles does.
    popup.SetActive(true, "EndCaseFrame/Particle");
}

/// A prestige pays out many rewards at once, so the player may skip to the last.
void DressAsPrestige(UIPopup& popup)
{
    popup.SetActive(true, "EndChestFrame/Particle");
    popup.SetActive(true, "SkipAllBut");
    popup.PopupObj()->Find<Button>("SkipAllBut")->onClick.Add([] { UIMan::self->ClearRewardPopups(1); });
}

void PlayCountUpMusic()
{
    // Has the audio snapshot worked out again, where PlayChestMusic switches to "Boss" outright.
    // The group of tracks is the same.
    AudioManager::self->ReEvaluateSnapshot(0);
    PlayMusic("ChestOpenMusic", IsBattleFrozen());
}

/// A few heroes arrive in a shower of their own instead of standing on the open chest.
void AddHeroParticles(const RewardPopup& view, int heroId)
{
    // Ids 36 and 38 share one shower, while 37 and 39 have their own. Other ids give an empty
    // reference, and the chest then stays in view.
    const Ref<Node> particles = heroId == 36 || heroId == 38 ? view.m_GuitarParticles
                                : heroId == 37               ? view.m_TallowbyParticles
                                : heroId == 39               ? view.m_JessalyParticles
                                                             : Ref<Node>();
    if (!particles)
        return;
    // Both frames are hidden because the popup may be dressed either way: a prestige uses
    // EndChestFrame and a case uses EndCaseFrame.
    view.m_EndChestFrame->SetActive(false);
    view.m_EndCaseFrame->SetActive(false);
    particles->SetActive(true);
}

} // namespace

void PlayChestMusic(bool forced)
{
    AudioManager::self->TransitionToSnapshot("Boss", kAudioFade);
    PlayMusic("ChestOpenMusic", forced);
}

void _ChestRewardPopup(const SpritePtr& sprite, const CountUp& countUp, const std::string& chestID)
{
    const auto popup = QueueReveal(countUp);
    popup->SetSprite(sprite, "Reward");
    // The picture goes straight onto the "Reward" node, so its backing is switched off.
    popup->SetActive(false, "RewardBG");
    DressAsSparklingCase(*popup, chestID);
    PlayCountUpMusic();
}

void _ChestRewardPowerupPopup(const SpritePtr& sprite, const CountUp& countUp, const std::string& chestID)
{
    const auto popup = QueueReveal(countUp);
    // The node is made clear and not inactive, because the powerup's own picture lies beneath it
    // and would vanish with it.
    ImageAt(*popup, "Reward").SetColor(Color::Clear());
    popup->SetActive(true, "Reward/Pup");
    popup->SetSprite(sprite, "Reward/Pup/Mask/Image");
    popup->SetActive(false, "RewardBG");
    DressAsCase(*popup, chestID);
    PlayCountUpMusic();
}

void _ChestRewardIlveraPopup(const CountUp& countUp)
{
    // No case is dressed here, so the chest that the popup was loaded with stays.
    QueueReveal(countUp)->SetActive(false, "RewardBG");
    PlayCountUpMusic();
}

void RevealSoulstones(const RosterHero& hero, const CountUp& countUp, RewardSource source, const std::string& chestID)
{
    const auto popup = QueueReveal(countUp);
    // The soulstone and the new hero particles are children of this node, so only its own image is
    // hidden.
    ImageAt(*popup, "Reward").SetColor(Color::Clear());
    popup->SetActive(true, "Reward/Particle_NewHero");
    popup->SetActive(true, "Reward/StoneBG");
    if (hero.GetPortrait())
        popup->SetSprite(hero.GetPortrait(), "Reward/StoneBG/Stone/Mask/Hero");

    // A prestige keeps the loaded chest and offers to skip all. Only a Chest source uses the chest
    // id it was given; an auction chest shows "chest_3", and any further source shows kPlainChest.
    if (source == RewardSource::Prestige)
        DressAsPrestige(*popup);
    else if (source == RewardSource::Chest)
        DressAsSparklingCase(*popup, chestID);
    else
        DressAsSparklingCase(*popup, source == RewardSource::AuctionChest ? "chest_3" : kPlainChest);
    PlayChestMusic(IsBattleFrozen());
    // Comes after the dressing and may hide the chest again, by hero id.
    AddHeroParticles(*popup->PopupObj()->Get<RewardPopup>(), hero.Id());
}

void RevealFragments(const SpritePtr& icon, const CountUp& countUp, RewardSource source, const std::string& chestID)
{
    const auto popup = QueueReveal(countUp);
    popup->SetSprite(icon, "Reward");
    popup->SetActive(false, "RewardBG");
    // Sources other than Prestige and Chest keep the popup's loaded look. No music is started
    // here.
    if (source == RewardSource::Prestige)
        DressAsPrestige(*popup);
    else if (source == RewardSource::Chest)
        DressAsSparklingCase(*popup, chestID);
}

void ShowGold(const std::string& text)
{
    const auto popup = QueueReward("ChestGold");
    PlayChestMusic(IsBattleFrozen());
    popup->SetText(text, "BG/RewardText");
    popup->SetButtonFunc([](const std::string&) {}, true);
}

void ShowTickets(int count)
{
    const auto popup = QueueReward("ChestTickets");
    AudioManager::self->TransitionToSnapshot("Boss", kAudioFade);
    PlayMusic("OpenChestMusic", false);
    popup->SetText(Locale::self->GetString(LocaleIds::kStrings::Inventory_Multiplier, count),
                   "Background/Image/RewardText");
}

void ShowPowerups(const SpritePtr& icon, const std::string& name, int quantity)
{
    const auto popup = QueueReward("ChestPowerups");
    PlayChestMusic(IsBattleFrozen());
    // Without an icon the popup keeps the picture it was loaded with.
    if (icon)
        popup->SetSprite(icon, "Image");
    popup->SetText(std::to_string(quantity), "AmountText");
    popup->SetText(name, "RewardText");
    popup->SetIgnoreTime(1);
}

Ref<UIPopup> ShowNotice(const Notice& notice)
{
    const float seconds = ToastSeconds(notice.autoCloseTime);
    auto popup =
        UIPopup::Load("Achievement", UIPopup::kPopupType::Notification, UIPopup::kScreenSide::Top, notice.handPointer);
    popup->SetText(notice.text, "Text");
    popup->SetIgnoreTime(notice.ignoreTime);
    // Only a notice that leads somewhere takes touches; any other lets them through to the buttons beneath it.
    if (notice.onClick) {
        popup->SetButtonFunc(notice.onClick, true);
        // A swipe is a touch, so this setting has an effect only for a notice with a click
        // handler.
        if (notice.swipeable)
            popup->CloseOnSwipeUp();
    } else {
        LetTouchesThrough(*popup);
    }
    popup->SetAutoCloseTime(seconds);
    // The condition is optional. It is passed on as a function and not as a result, so it can be
    // tested after this call has returned.
    if (notice.showWhen)
        popup->ShowOnlyWhen(notice.showWhen);
    return popup;
}

// Serves as a showWhen condition, as for the finished quest toast, and reads the state at the time
// it is called.
bool NoHandOverAhead()
{
    return !UIMan::self->HandOverAhead();
}

} // namespace RewardPopups
