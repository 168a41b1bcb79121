/*
 * Builds the heroes and teams from the design table, fills them from login data, and changes them
 * through rewards, purchases, admin commands and prestige. The map mHeroDic owns the heroes, while
 * mHeroes and mUnlockedHeroes only point into it. Login data is checked in full before anything is
 * touched, then applied in a fixed order: heroes, soulstones, teams, bonuses, combat stats. A
 * purchase starts in SpendSoulstones and changes the hero only when a successful reply reaches
 * _OnPurchaseHeroWeb. The bonus totals are cached, so loading, rewards, unlock purchases and
 * prestige recalculate them explicitly.
 */
#include "profile/Roster.h"

#include "app/LocalDataManager.h"
#include "app/OperationsManager.h"
#include "battle/flow/Player.h"
#include "content/FileMan.h"
#include "content/Locale.h"
#include "content/design/HeroValues.h"
#include "engine/assets/Resources.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "profile/QuestManager.h"
#include "profile/RewardPopups.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/heroes/BarracksPanel.h"
#include "store/sales/SalesManager.h"
#include "ui/PopupOperations.h"
#include "ui/UIMan.h"

#include <algorithm>

namespace {

constexpr int kHeroesAchievement = 2;

/// Far above any real star level or gear tier. Both bound loops, so a wild figure from the server must not get through.
constexpr int kHighestRank = 100;

// Null when there is no UI or when the open overlay is some other panel, so callers must test the
// result.
BarracksPanel* OpenBarracks()
{
    return UIMan::self ? dynamic_cast<BarracksPanel*>(UIMan::self->OverlayPanel()) : nullptr;
}

void RefreshScreens(RosterHero& hero)
{
    // Either screen may be absent; a hero can change while neither is showing.
    if (GamePanel::self)
        GamePanel::self->RefreshHeroUI(hero.Id());
    if (BarracksPanel* barracks = OpenBarracks())
        barracks->SSPurchaseDone(&hero);
}

void AnnounceAdminChange(LocaleIds::kStrings text, const RosterHero& hero)
{
    OperationsManager::self->Enqueue<ToastOperation>(Locale::self->GetString(text, "", hero.DisplayName()),
                                                     hero.GetBanner());
}

/// Takes a hero's pictures from the packaged resources or the open bundles.
void LoadPictures(RosterHero& hero)
{
    // For hero 7 the portrait is "Bundles/Units/Heroes/Hero7/Hero7" and the banner
    // "Bundles/Units/Heroes/Hero7/Banner". A picture that isn't found leaves the hero's present
    // one in place.
    const std::string folder = Format("Bundles/Units/Heroes/Hero{0}/", hero.Id());
    if (auto portrait = Resources::Load<Sprite>(Format("{0}Hero{1}", folder, hero.Id()))) {
        hero.SetPortrait(std::move(portrait));
        if (BarracksPanel* barracks = OpenBarracks())
            barracks->HeroPortraitLoaded(&hero);
    }
    if (auto banner = Resources::TryLoad<Sprite>(folder + "Banner"))
        hero.SetBanner(std::move(banner));
    if (auto particle = Resources::TryLoad<Node>(folder + "BannerParticle"))
        hero.SetParticle(std::move(particle));
}

} // namespace

Roster::Roster(Player& player) : mPlayer(player)
{
    // A std::map never moves its elements, so the pointers kept in mHeroes stay valid as more
    // heroes are added. mHeroes keeps the order of the design rows, which need not be the order of
    // ids.
    for (const SQL::Heroes& row : HeroValues::self->GetAll())
        mHeroes.push_back(&mHeroDic.try_emplace(row.Id, row, *this, player).first->second);
    for (auto& team : mTeams)
        team = std::make_unique<Team>(*this, player);
}

// Login data without heroes is valid, and so is an empty list. Otherwise one entry that lacks any
// of the five numbers, say "tier_id", rejects the whole data. The "items" of an entry are not
// checked here.
bool Roster::IsValidData(const Json& userData)
{
    if (!Profile::HasValue(userData, "heroes"))
        return true;
    const auto isWhole = [](const Json& entry) {
        constexpr std::array kKeys{"id", "star_level", "current_level", "highest_level", "tier_id"};
        return std::ranges::all_of(kKeys, [&entry](const char* key) { return Profile::HasNumber(entry, key); });
    };
    const Json& entries = json::Member(json::Member(userData, "heroes"), "data");
    return entries.is_array() && std::all_of(entries.begin(), entries.end(), isWhole);
}

bool Roster::SetData(const Json& userData)
{
    if (!IsValidData(userData))
        return false;
    // Nothing may change above this point, since a false result promises an untouched roster. The
    // reset covers all heroes because the data names only some: a hero it leaves out ends up
    // locked and without stones.
    mUnlockedHeroes.clear();
    for (Hero* hero : mHeroes) {
        hero->SetIsUnlocked(false);
        hero->SetSoulStones(0);
    }
    for (const Json& entry : json::Array(json::Member(userData, "heroes"), "data"))
        _ApplyHeroEntry(entry);
    // LevelCost is read here, after the entries have set the levels. Heroes of equal cost keep the
    // order of the data.
    std::ranges::stable_sort(mUnlockedHeroes, {}, &Hero::LevelCost);

    // The stones follow the entries so that each hero already has its star level when its count
    // arrives.
    SetSoulStonesData(userData);
    SetTeamData(userData);
    CalcTotalRosterBonuses();
    CalcTalentBonuses();
    // Needed even though CalcTotalRosterBonuses can do the same: that method returns early when
    // its table is unchanged, and it runs before the talent bonuses are renewed.
    CalcAllRosterCombatStats();
    return true;
}

void Roster::_ApplyHeroEntry(const Json& entry)
{
    // An id that the design table doesn't know is skipped, and the other entries still load.
    Hero* hero = GetHero(json::Int(entry, "id"));
    if (!hero)
        return;
    _MarkUnlocked(*hero);
    hero->SetLevel(json::Int(entry, "current_level"));
    // A star level of 5000 becomes 100. The talent loop in CalcTalentBonuses counts down from a
    // figure based on it.
    hero->SetStarLevel(std::min(json::Int(entry, "star_level"), kHighestRank));
    hero->SetGearsetTier(std::clamp(json::Int(entry, "tier_id"), 0, kHighestRank));
    hero->SetHighestLevel(json::Int(entry, "highest_level"));
    const Json& slots = json::Array(entry, "items");
    // The position in the list is the gear slot, and a nonzero value means that the slot is
    // filled: [1, 0, 1] adds gear to slots 0 and 2.
    for (int slot = 0; slot < std::ssize(slots); ++slot) {
        if (json::AsInt(slots[slot]) != 0)
            hero->AddGear(slot, false);
    }
}

void Roster::_MarkUnlocked(Hero& hero)
{
    hero.SetIsUnlocked(true);
    // A hero may be marked again, by a repeated entry or a second unlock. Listed twice, it would
    // count twice in the level total and in the talent bonuses.
    if (std::ranges::count(mUnlockedHeroes, &hero) == 0)
        mUnlockedHeroes.push_back(&hero);
}

// Sets counts rather than adding to them, and leaves heroes that the data doesn't name as they
// were; SetData has zeroed those beforehand.
bool Roster::SetSoulStonesData(const Json& userData)
{
    Profile::ForEachById(json::Member(userData, "soulstones"), [this](int id, const Json& count) {
        if (Hero* hero = GetHero(id))
            hero->SetSoulStones(json::AsInt(count));
    });
    return true;
}

void Roster::RefreshDatabase()
{
    for (Hero* hero : mHeroes)
        hero->RefreshDatabase();
}

void Roster::LoadData()
{
    for (Hero* hero : mHeroes)
        LoadPortrait(hero);
}

void Roster::LoadPortrait(Hero* hero)
{
    if (!hero)
        return;
    const std::string name = Format("Hero{0}", hero->Id());
    // A bundle at hand is read at once; otherwise the pictures arrive later, in the callback. The
    // callback ignores the load result because LoadPictures tests each picture itself.
    if (LocalDataManager::self->Contains(name))
        LoadPictures(*hero);
    else
        FileMan::self->LoadBundle(name, Guard(hero, [hero](auto&&) { LoadPictures(*hero); }));
}

Roster::Hero* Roster::GetHero(int heroID) const
{
    const auto found = std::ranges::find(mHeroes, heroID, &Hero::Id);
    return found == mHeroes.end() ? nullptr : *found;
}

Roster::Hero* Roster::FindHero(const std::string& name) const
{
    const auto found = std::ranges::find_if(mHeroes, [&name](const Hero* hero) { return hero->Values().Name == name; });
    return found == mHeroes.end() ? nullptr : *found;
}

std::vector<Roster::Hero*> Roster::RosterHeroList() const
{
    // Works on a copy, so mHeroes keeps its full list. Locked heroes are included.
    std::vector<Hero*> benched = mHeroes;
    std::erase_if(benched, [team = GetSelectedTeam()](const Hero* hero) { return team->HasHero(hero->Id()); });
    return benched;
}

bool Roster::SetSoulStonesRewardData(const Json& reward, bool showUI, RewardSource source, const std::string& chestID)
{
    if (!Profile::HasValue(reward, "soulstones"))
        return true;

    struct Reveal {
        const Hero* hero;
        int before;
        int count;
    };
    // The popups are gathered first and queued after all grants are applied, so that they can be
    // sorted across heroes.
    std::vector<Reveal> reveals;
    Profile::ForEachById(json::Member(reward, "soulstones"), [&](int id, const Json& value) {
        Hero* hero = GetHero(id);
        if (!hero)
            return;
        for (const int count : Profile::GrantsOf(value)) {
            // The count must be read before the grant is added, as it is where the bar starts.
            // With 10 stones held, grants of 5 and 3 give one reveal from 10 to 15 and another
            // from 15 to 18; the stable sort below keeps these two in order.
            if (showUI)
                reveals.push_back({hero, hero->SoulStones(), count});
            _AddSoulstones(*hero, count, source);
        }
    });

    // The rarest hero comes last.
    std::ranges::stable_sort(reveals, {}, [](const Reveal& reveal) { return reveal.hero->Values().BaseStarLevel; });
    for (const auto& [hero, before, count] : reveals) {
        RewardPopups::RevealSoulstones(
            *hero, RewardPopups::CountUp::Toward(hero->CalcSoulstonesNeeded(), hero->DisplayName(), before, count),
            source, chestID);
    }
    CalcTotalRosterBonuses();
    return true;
}

void Roster::_AddSoulstones(Hero& hero, int stoneCount, RewardSource source)
{
    // Raised before the stones are added, so listeners get the old count and the added count
    // separately.
    sOnReceiveSoulstones.Raise(mPlayer, hero.Id(), hero.SoulStones(), stoneCount, source);
    hero.SetSoulStones(Profile::Add(hero.SoulStones(), stoneCount));
    SessionMetrics().mHeroFragmentsEarned = Profile::Add(SessionMetrics().mHeroFragmentsEarned, stoneCount);
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(Quest::kCollectSoulstones, stoneCount, hero.Id());
}

void Roster::_OnBuyBut(const std::string& name, Hero* hero)
{
    if (name == "BuyBut")
        SpendSoulstones(hero);
}

void Roster::SpendSoulstones(Hero* hero)
{
    if (!hero)
        return;
    // Remembered from the time of the request, so that the reply is handled as the purchase that
    // was asked for, even if the hero's state changes in between. The hero reference is good for
    // as long as the roster exists, which is what the callback is guarded by.
    const bool isUnlocked = hero->IsUnlocked();
    const auto onReply = Guard(
        this, [this, hero, isUnlocked](const WebRequest& request) { _OnPurchaseHeroWeb(request, *hero, isUnlocked); });
    if (isUnlocked)
        WebAPI::self->PurchaseHeroStar(onReply, hero->Id());
    else
        WebAPI::self->PurchaseHero(onReply, hero->Id());
}

void Roster::_OnPurchaseHeroWeb(const WebRequest& request, Hero& hero, bool isUnlocked)
{
    if (request.IsOK()) {
        // The server's count replaces the local one. A reply without "amount" keeps the stones now
        // held.
        const int remaining = json::Int(request.GetJSONData(), "amount", hero.SoulStones());
        if (isUnlocked)
            _StarUp(hero, remaining);
        else
            _UnlockPurchased(hero, remaining);
        CalcTalentBonuses();
    } else {
        Profile::ShowApiErrors(request);
        Log::Warning(Format("Purchase Hero Web failed: Code {0}", request.Code()));
    }
    // Runs after a failure too, so the screens hear that the request is over.
    RefreshScreens(hero);
}

// In both purchases the stones are set after the hero has changed, so that they are held against the next cost.

void Roster::_StarUp(Hero& hero, int remainingStones)
{
    hero.SetStarLevel(hero.StarLevel() + 1);
    hero.SetSoulStones(remainingStones);
    SalesManager::self->LoadSales();
    if (GamePanel::self)
        GamePanel::self->StarUp(hero.Id());
    ++SessionMetrics().mTotalHeroStarUps;
    // Only a hero that the player has in play calls for a refresh of the player.
    if (mPlayer.FindHero(&hero))
        mPlayer.Refresh(true, true, true);
}

void Roster::_UnlockPurchased(Hero& hero, int remainingStones)
{
    _MarkUnlocked(hero);
    hero.SetSoulStones(remainingStones);
    // The level has to be set, and the hero listed as unlocked, before CalcTotalRosterBonuses
    // below adds up the levels.
    hero.SetLevel(1);
    TeachingMomentHeroUnlock.Raise(hero);
    if (GamePanel::self)
        GamePanel::self->PresentHero(hero.Id(), false);
    ++SessionMetrics().mHeroesUnlockedThisSession;
    CalcTotalRosterBonuses();
    mPlayer.GetUserData()->IncrementAchievement(kHeroesAchievement, 1);
    // Raised last, when the hero's level, stones and the roster's totals are all up to date.
    sOnHeroUnlock.Raise(*this, hero);
}

void Roster::UnlockHero(int id, bool isFromAdmin)
{
    Hero* hero = GetHero(id);
    if (!hero)
        return;
    _MarkUnlocked(*hero);
    hero->CheckUpgrade();
    sOnHeroUnlock.Raise(*this, *hero);
    if (isFromAdmin)
        AnnounceAdminChange(LocaleIds::kStrings::Toast_AdminAdd, *hero);
}

void Roster::LockHero(int id, bool isFromAdmin)
{
    Hero* hero = GetHero(id);
    if (!hero)
        return;
    // The hero leaves all three teams, not just the selected one, before it is locked, so that no
    // team is left holding a locked hero.
    for (const auto& team : mTeams) {
        team->RemoveHero(id);
        team->UpdateHeroIndexes();
    }
    hero->SetIsUnlocked(false);
    hero->CheckUpgrade();
    // Listeners find the hero flagged as locked but still present in mUnlockedHeroes; it is erased
    // from there only afterwards.
    sOnHeroLock.Raise(*this, *hero);
    std::erase(mUnlockedHeroes, hero);
    if (isFromAdmin)
        AnnounceAdminChange(LocaleIds::kStrings::Toast_AdminRemove, *hero);
}

void Roster::OnUnlockHeroOperationCompleted(int heroId)
{
    if (Hero* hero = GetHero(heroId))
        RefreshScreens(*hero);
}

void Roster::Prestige()
{
    for (Hero* hero : mHeroes) {
        // The level has to be copied before the reset, or 1 would be recorded. Locked heroes are
        // reset as well.
        hero->SetHighestLevel(hero->Level());
        hero->SetLevel(1);
    }
    CalcTotalRosterBonuses();
}
