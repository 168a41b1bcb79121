#pragma once

#include "app/Game.h"
#include "battle/flow/PlayerMan.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "profile/Roster.h"
#include "screens/battle/ZonePanel.h"
#include "screens/heroes/BarracksPanel.h"
#include "screens/heroes/DetailBox.h"
#include "tests/play/ScreenTest.h"
#include "ui/UIPopup.h"

/// Plays the lessons that follow the tutorial by touch, and looks at each of their dialogs when a language is given.
class LessonTest : public ScreenTest {
protected:
    static constexpr int kLessonHero = 15;
    static constexpr int kFreeChest = 11;
    static constexpr int kGoldChest = 13;

    /// An account at this round with these moments still to come, and gold enough for the lessons.
    static Setup AccountAt(int round, std::vector<int> moments)
    {
        return {.round = round,
                .edit =
                    [moments](backend::Account& account) {
                        account.topics["moments"] = {{"pending", moments}};
                        account.gold = 1e9;
                    },
                .lessons = true};
    }

    std::string Name(const std::string& what) const { return Format("lesson_{0}_{1}", what, mLanguage); }
    void Look(const std::string& what)
    {
        if (!mLanguage.empty() && !what.empty())
            Shot(Name(what));
    }

    /// Reads a dialog of so many texts to its end, and looks at its first text when it is named.
    void ReadDialog(int texts, const std::string& what)
    {
        const auto canGoOn = [this] { return At("Dialog/BtnOK").Get<Button>()->Interactable(); };
        for (int text = 0; text < texts; ++text) {
            game->WaitUntil(canGoOn, 10, "the whole text");
            if (text == 0 && !what.empty())
                Look(what);
            game->Tap("Dialog/BtnOK");
            game->Run(0.2);
        }
        game->Run(1);
    }

    static std::vector<int> Pending() { return TeachingMomentsManager::self->MomentIDs(); }
    static bool IsRunning() { return TeachingMomentsManager::self->IsExecuting(); }
    static RosterHero& LessonHero() { return *PlayerMan::self->LocalPlayer()->GetRoster()->GetHero(kLessonHero); }
    static std::string Cell() { return BarracksPanel::self->GetRosterHeroUI(kLessonHero)->Path(); }

    std::vector<int> PendingOnTheServer()
    {
        return SavedAccount().topics["moments"]["pending"].get<std::vector<int>>();
    }

    /// Kills an opponent, whose round change lets the lesson begin.
    void StartTheLesson()
    {
        Slay();
        game->WaitUntil(IsRunning, 3, "the lesson");
        EXPECT_TRUE(Game::self->Frozen());
    }

    void OpenFromTheMenu(const std::string& item, const std::string& screen)
    {
        game->Tap("MenuBut");
        game->Run(0.5);
        game->Tap("MenuArea/" + item);
        game->Wait(screen, 3);
        game->Run(0.5);
    }

    void BuyChestByTouch(int chest, const std::string& what)
    {
        game->Tap(Format("ChestsTab/{0}", chest));
        game->Wait("ChestDetails/BG/Buts", 3);
        Look(what);
        game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But");
        game->WaitUntil([] { return UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards); }, 5, "the chest");
        game->Run(3);
        UIMan::self->ClearRewardPopups(0);
        game->Run(1);
    }

    void PlayTheGoldChest()
    {
        BuyChestByTouch(kGoldChest, "gold_chest");
        EXPECT_EQ(TheAccount().SixthHeroId(), kLessonHero);
        ReadDialog(2, "gold_chest_done");
        game->Tap("ShopPanel/CloseBut/But");
        game->WaitUntilGone("ShopPanel", 3);
    }

    void PlayTheUnlock()
    {
        OpenFromTheMenu("Heroes", "BarracksPanel");
        Look("unlock_offered");
        game->Tap(Cell() + "/Locked/CostButBG/CostBut");
        game->Wait("HeroUnlock", 5);
        Look("hero_unlock");
        game->WaitUntilGone("HeroUnlock", 10);
        EXPECT_TRUE(LessonHero().IsUnlocked());
        ReadDialog(1, "unlocked");
    }

    /// From the hero's details, which it opens unless they are open, to the gear built.
    void PlayTheGear()
    {
        if (!BarracksPanel::self->Detail().IsOpen())
            game->Tap(Cell() + "/BG/But");
        game->WaitUntil([] { return static_cast<bool>(TeachingMomentsManager::self->EquipItemTransform()); }, 3,
                        "the item to build");
        game->Tap(TeachingMomentsManager::self->EquipItemTransform()->Path());
        game->Wait("Gear/BG/YesBut", 3);
        Look("gear");
        game->Tap("Gear/BG/YesBut");
        ReadDialog(1, "equipped");
        game->Tap("BarracksPanel/CloseBut/But");
        game->Run(0.5);
    }

    /// From the level bought to the lesson's end.
    void PlayTheLevelAndTheTeam()
    {
        ReadDialog(1, "level_up_offered");
        const int level = LessonHero().Level();
        game->Tap(Cell() + "/BG/CostButBG/CostBut");
        game->WaitUntil([level] { return LessonHero().Level() > level; }, 5, "the level");
        ReadDialog(5, "hero_levels");

        ReadDialog(3, "swap");
        game->Carry(Cell() + "/BG/But", "Team/GLG/0");
        game->Run(1);
        ReadDialog(2, "back_to_battle");
        game->Tap("BarracksPanel/CloseBut/But");
        game->WaitUntil([] { return !IsRunning(); }, 5, "the lesson's end");
    }

    /// Asks for the club lesson and plays it to the made-up club joined, with its ticket lent.
    void JoinTheFacadeClub(const std::string& search)
    {
        TeachingMomentsManager::self->Create("Club");
        TeachingMomentsManager::self->Execute("Club");
        ASSERT_TRUE(IsRunning());
        ReadDialog(1, "club_intro");
        // Only the club button answers; the search offers the made-up club alone.
        game->Tap("ClubBut");
        game->Wait("SocialPanel", 3);
        const std::string results = "NoGuildTab/List/Scroll/Viewport/Content/GLG";
        game->WaitUntil([this, &results] { return At(results)->ChildCount() > 0; }, 5, "the search");
        Look(search);
        game->Tap(At(results)->Child(0)->Path() + "/ApplyBut");
        ReadDialog(2, "club_joined");
    }

    /// From round 600 through the zone map and its bag to the prestige.
    void PlayToThePrestige()
    {
        TheAccount().mCompletedBCPT = true;
        Slay();
        game->WaitUntil(IsRunning, 3, "the lesson");
        game->Tap("MenuBut");
        game->Run(0.5);
        game->Tap("MenuArea/Adventure");
        game->Wait("ZonePanel", 3);
        EXPECT_TRUE(Game::self->Frozen());
        ReadDialog(5, "prestige_available");
        game->WaitUntil([] { return TeachingMomentsManager::self->BagDetailsStep(); }, 3, "the bag's turn");

        const auto raised = [this] {
            const auto canvas = At("Content/600").Get<engine::Canvas>();
            return canvas && canvas->OverrideSorting();
        };
        EXPECT_TRUE(raised());
        game->Tap("Content/600");
        game->Wait("BagDetails(Clone)/BG/ExitBut", 3);
        // The details cover the bag, which no longer stands out above them.
        EXPECT_FALSE(raised());
        Look("bag_details");
        game->Tap("BagDetails(Clone)/BG/ExitBut");
        game->WaitUntilGone("BagDetails(Clone)", 3);
        ReadDialog(5, "reset");

        game->Tap("Supercharge/ButBG/PrestigeBut");
        game->Wait("PrestigeReview(Clone)", 3);
        ReadDialog(3, "prestige_hero_levels");
        ReadDialog(3, "cooldown");
        game->Tap("PrestigeReview(Clone)/BG/YesBut");
        game->WaitUntil([] { return TheAccount().PrestigeCount() == 1; }, 10, "the prestige");
        game->Run(2);
        UIMan::self->ClearRewardPopups(0);
        game->Run(1);
        // The prestige has closed the zone map, which the lesson no longer touches.
        EXPECT_FALSE(ZonePanel::self);
        EXPECT_TRUE(IsRunning());
    }

    /// From round 600 through the zone map, its bag and the prestige to the heroes screen, which it closes.
    void PlayTheForcedPrestige()
    {
        PlayToThePrestige();
        OpenFromTheMenu("Heroes", "BarracksPanel");
        ReadDialog(2, "gear_reminder");
        game->Tap("BarracksPanel/CloseBut/But");
        game->WaitUntil([] { return !IsRunning(); }, 5, "the lesson's end");
    }

    /// The lesson is over and has left nothing behind: the battle runs and every screen answers again.
    void ExpectTheBattleHandedBack()
    {
        EXPECT_FALSE(Game::self->Frozen());
        EXPECT_TRUE(Pending().empty());
        EXPECT_TRUE(PendingOnTheServer().empty());
        EXPECT_EQ(PlayerMan::self->LocalPlayer()->GetRoster()->GetSelectedTeam()->GetHero(0)->Id(), kLessonHero);
        EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
        EXPECT_FALSE(TutorialPanel::self);
        const auto& moments = *TeachingMomentsManager::self;
        EXPECT_FALSE(moments.DisableShopBanner() || moments.FakeFreeChest() || moments.FakeGoldChest() ||
                     moments.DisableHeroDrag() || moments.AllowReplaceDuringBossFight());
        OpenFromTheMenu("Store", "ShopPanel");
        game->Tap("ShopPanel/CloseBut/But");
        game->WaitUntilGone("ShopPanel", 3);
        Slay();
    }

    std::string mLanguage;
};
