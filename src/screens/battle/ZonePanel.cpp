/*
 * Shows the adventure screen, where a reward bag waits every hundred rounds from round 600 on and
 * a button offers prestige once its round and its waiting time are reached. Init finds the widgets
 * and buttons, then Open builds the bags and follows the level's round event, which moves the bar
 * and the highlighted bag. Update runs the countdown and the slide, and Close stops following the
 * event. The round of the bag ahead, kept in mNextBagNum, decides when the bags need redrawing.
 */
#include "screens/battle/ZonePanel.h"

#include "battle/flow/Level.h"
#include "content/design/ConstValues.h"
#include "content/design/GameValues.h"
#include "content/design/Stages.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/ZonePanelMB.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/BagPopup.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIMan.h"
#include "ui/buttons/UIBut.h"

using namespace Screens;

REGISTER_PANEL(ZonePanel);

namespace {

constexpr int kFirstBagRound = 600;
constexpr int kRoundsPerBag = 100;
/// The design's maximum lies this far beyond the last round that can be played.
constexpr int kUnplayedRounds = 10000;
constexpr float kBagsPerRow = 4;

constexpr Color kLightGold = Color::FromBytes(241, 235, 156);
constexpr Color kDarkGold = Color::FromBytes(254, 209, 65);
constexpr Color kPink = Color::FromBytes(248, 214, 217);

// The round at which the bag at this position of mBagTs is earned: 0 gives 600, 3 gives 900. It
// must agree with the loop in _InitRewards that fills the list.
int BagRound(std::size_t index)
{
    return kFirstBagRound + kRoundsPerBag * static_cast<int>(index);
}

} // namespace

void ZonePanel::Init(Ref<Node> obj)
{
    Panel::Init(obj);
    self = this;

    const UIElement root = obj;
    const UIElement supercharge = root["BG/Adventure/Supercharge"];
    mProgress = root["BG/Adventure/Progress"];
    mBagList = mProgress["Bags/Scroll/Viewport/Content"];
    mRoundBar = mProgress["BarArea/BarBG/Bar"];
    mSuperChargeBG = supercharge["ButBG"];
    mTimerText = supercharge["TimerText"];
    // Read once here, so the countdown runs toward the value the account had when the panel was
    // set up.
    mPrestigeTime = Account().PrestigeLock();

    InitButton(root, "CloseBut/But", Guard(this, &ZonePanel::_OnCloseBut));
    InitButton(mSuperChargeBG, "PrestigeBut", Guard(this, &ZonePanel::_OnPrestigeBut), Str::Prestige_Title, "Text");
    root["Header/Text"].SetText(Tr(Str::Adventure_Title));
    mProgress["BarArea/Text"].SetText(Tr(Str::Adventure_BarTitle));
    // The best stage is written with the bags once a round is under way; at round 0 the template's text stays.
    UpdateTimerText(true);
}

void ZonePanel::Open(const std::string&)
{
    Level::self->NextRoundEvent.Add(this, &ZonePanel::_UpdateBar);
    _InitRewards();
    mSlide.In(ObjT());
    GamePanel::self->SetTopUIActive(false);
}

void ZonePanel::Update()
{
    UpdateTimerText(false);
    // The button handlers only start the slide out; the overlay state is cleared here, when the
    // slide's update returns true.
    if (mSlide.Update())
        UIMan::self->SetOverlayState(UIMan::kState::None);
}

void ZonePanel::Close()
{
    // The level may be gone before the panel closes. While it exists, the handler must be removed,
    // or later rounds would still call this panel.
    if (Level::self)
        Level::self->NextRoundEvent.RemoveAll(this);
    Panel::Close();
}

// Both ways out, the close button and prestige, pass through here, so the top UI that Open hid
// comes back in either case.
void ZonePanel::_SlideOut()
{
    GamePanel::self->SetTopUIActive(true);
    mSlide.Out();
}

void ZonePanel::_OnCloseBut()
{
    _SlideOut();
    CloseButton_Clicked.Raise();
}

void ZonePanel::_OnPrestigeBut()
{
    LocalPlayer().Prestige();
    _SlideOut();
}

void ZonePanel::UpdateTimerText(bool init)
{
    if (!Level::self || !GameValues::self)
        return;

    const int prestigeRound = GameValues::self->m_PrestigeRound;
    // With a prestige round of 1000 this holds from round 999 on.
    const bool reached = Level::self->Round() + 1 >= prestigeRound;
    const TimeSpan left = mPrestigeTime - Time::UtcNow();
    const bool ready = reached && left.TotalSeconds() <= 0;
    // The button and the timer text take turns: exactly one of them is shown.
    mSuperChargeBG.Show(ready);
    mTimerText.Show(!ready);

    if (!reached) {
        // It opens once the round before the prestige round is reached.
        if (init)
            mTimerText.SetText(Format("{0} {1}", Tr(Str::Adventure_PrestigeStage), StageName(prestigeRound - 1)));
    } else if (!ready) {
        // The hours are the total and not the part within a day, so a wait of two days and two
        // hours starts with 50.
        mTimerText.SetText(Format("{3} {0:D2}:{1:D2}:{2:D2}", ToInt(left.TotalHours()), left.Minutes(), left.Seconds(),
                                  Tr(Str::Adventure_PrestigeTimer)));
    }
}

void ZonePanel::_InitRewards()
{
    const UIElement bagTemplate = mProgress["Bags/0"];
    bagTemplate.Hide();
    // With a maximum of 11000 the last bag is at round 1000, which makes five bags, for 600 to
    // 1000.
    for (int round = kFirstBagRound; round <= ConstValues::MaxRound() - kUnplayedRounds; round += kRoundsPerBag) {
        const UIElement bag = bagTemplate.Copy(std::to_string(round), mBagList);
        bag["Text"].SetText(Format("{0} {1}", Tr(Str::Stage), round / kRoundsPerBag));
        // The round travels as the button's datum, and _OnBagBut reads it back as an int, so the
        // two types must stay the same.
        bag.Get<UIBut>()->SetFunc(Guard(this, [this](UIBut& but, bool isDown) { _OnBagBut(but, isDown); }), round);
        mBagTs.push_back(bag);
    }
    // Comes after the loop because the update walks mBagTs to find the bag ahead.
    _UpdateBar(Level::self->Round());
    mBagList.Get<GridGroup>()->SetCellSize(Vec2(mProgress["Bags"].Get<RectTransform>()->Width() / kBagsPerRow));
}

void ZonePanel::_UpdateBar(std::int64_t round)
{
    // The bags are redrawn only when the round passes the bag ahead. Coming from round 599, round
    // 600 therefore shows 100/100, and round 601 moves on to the bag of 700 and shows 1/100.
    if (round > mNextBagNum) {
        _UpdateRewards(round);
        _UpdateHighest();
    }

    // Without a bag ahead the bar stays full.
    const bool toFirstBag = round < kFirstBagRound;
    const std::int64_t span = toFirstBag ? kFirstBagRound : kRoundsPerBag;
    // Once the last bag is passed, mNextBagNum no longer grows, and the minimum keeps the result
    // from exceeding the span.
    const std::int64_t done = toFirstBag ? round : std::min(round - mNextBagNum + kRoundsPerBag, span);
    mRoundBar.SetFill(static_cast<float>(done) / static_cast<float>(span));
    mRoundBar["../Text"].SetText(Format("{0}/{1}", done, span));
}

void ZonePanel::_UpdateRewards(std::int64_t round)
{
    const int highestStage = Account().HighestPrestigeRound() / kRoundsPerBag;
    // Labels before the bag of the highest prestige stage turn pink and that bag's label gold; the
    // break leaves the later ones as they were.
    for (std::size_t index = 0; index < mBagTs.size(); ++index) {
        const UIElement label = mBagTs[index]["Text"];
        if (BagRound(index) / kRoundsPerBag == highestStage) {
            label.Get<Text>()->SetGradient(TextGradient{kDarkGold, kDarkGold, kLightGold, kLightGold});
            break;
        }
        label.Tint(kPink);
    }

    // Walks the bags in rising order up to the first one not yet reached. At round 650 the bag of
    // 600 gets its colours and loses its border, the bag of 700 gets the border and becomes the
    // bag ahead, and the rest are left untouched.
    for (std::size_t index = 0; index < mBagTs.size(); ++index) {
        const UIElement& bag = mBagTs[index];
        const bool isNext = round < BagRound(index);
        bag["Border"].Show(isNext);
        if (isNext) {
            mNextBagNum = BagRound(index);
            break;
        }
        bag["Image"].Tint(Color::White());
        bag["Image"].SetGrey(false);
    }
}

void ZonePanel::_UpdateHighest()
{
    // No prestige is taken below the first stage's end, so such a round means there has been none yet.
    const int highest = Account().HighestPrestigeRound();
    const std::string stage = highest < kRoundsPerStage ? "0" : StageName(highest);
    mProgress["Details/Text"].SetText(Format("{0} {1}", Tr(Str::Adventure_HighestStage), stage));
}

void ZonePanel::_OnBagBut(UIBut& but, bool isDown)
{
    // The handler hears of both press and release, and the popup opens on the release.
    if (isDown)
        return;
    const int round = but.UserData<int>();
    const auto popup = UIPopup::Load("BagDetails", UIPopup::kPopupType::Menu);
    if (!popup)
        return;

    const bool lesson = TeachingMomentsManager::self->BagDetailsStep();
    if (lesson) {
        popup->EnableChestDetailsPopupHandPointer();
        ZonePanelMB::DisableInteractable(popup->Find("BG/DetBut"));
    }
    SetupBagPopup(*popup, round);
    // The lesson receives the popup only after its contents are set up, and the event is raised
    // last, so its listeners find both done.
    if (lesson)
        TeachingMomentsManager::self->SetBagDetails(popup->shared_from_this());
    ChestDetailsPopup.Raise();
}

Ref<Node> ZonePanel::GetRewardTransform(int index) const
{
    return index >= 0 && index < mBagList->ChildCount() - 1 ? mBagList->Child(index) : nullptr;
}

void ZonePanel::EnableRewardHandPointer(int index)
{
    UIElement(GetRewardTransform(index)).Optional(ScreenHooks::kHandPointer).Show();
}

void ZonePanel::DisableRewardHandPointer(int index)
{
    UIElement(GetRewardTransform(index)).Optional(ScreenHooks::kHandPointer).Hide();
}

void ZonePanel::EnableRewards()
{
    ZonePanelMB::EnableInteractable(mBagList);
}

void ZonePanel::DisableRewards()
{
    ZonePanelMB::DisableInteractable(mBagList);
}

void ZonePanel::EnableReward(int index)
{
    // An index outside the list's children is ignored.
    if (index >= 0 && index < mBagList->ChildCount())
        ZonePanelMB::EnableInteractable(mBagList->Child(index));
}

void ZonePanel::DisableReward(int index)
{
    if (index >= 0 && index < mBagList->ChildCount())
        ZonePanelMB::DisableInteractable(mBagList->Child(index));
}
