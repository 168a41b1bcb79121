// A team, and what the roster does with its three.

#include "profile/RosterTeam.h"

#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "battle/units/Hero.h"
#include "multiplayer/MatchmakerClient.h"
#include "profile/ProfileSupport.h"
#include "profile/Roster.h"

#include <algorithm>

namespace {

auto HasId(int id)
{
    return [id](const RosterHero* hero) { return hero && hero->Id() == id; };
}

template <class Test>
bool AnyHero(const RosterTeam& team, Test test)
{
    return std::ranges::any_of(team.HeroList(), [&test](const RosterHero* hero) { return hero && test(*hero); });
}

} // namespace

RosterTeam::RosterTeam(Roster& roster, Player& player) : mRoster(roster), mPlayer(player) {}

RosterHero* RosterTeam::GetHero(int index) const
{
    return _HasSlot(index) ? mHeroes[index] : nullptr;
}

int RosterTeam::FindHeroIndex(const std::string& name) const
{
    const auto found =
        std::ranges::find_if(mHeroes, [&name](const RosterHero* hero) { return hero && hero->Values().Name == name; });
    return found == mHeroes.end() ? -1 : static_cast<int>(found - mHeroes.begin());
}

bool RosterTeam::HasHero(int id) const
{
    return std::ranges::any_of(mHeroes, HasId(id));
}

double RosterTeam::GetStat(RosterHero::kStat stat) const
{
    double total = 1;
    for (const RosterHero* hero : mHeroes) {
        if (hero)
            total += hero->GetStatBonus(stat) - 1;
    }
    return total;
}

// The slot is filled before TeamChanged, whose recalculation reads the team.
void RosterTeam::SetHero(int index, RosterHero* hero)
{
    if (!_HasSlot(index))
        return;
    mHeroes[index] = hero;
    mPlayer.LoadHero(hero, index);
    mRoster.TeamChanged();
}

// The hero must already be on the team. Null finds the first empty slot.
void RosterTeam::SwapHeroes(int index, RosterHero* hero)
{
    const auto found = std::ranges::find(mHeroes, hero);
    if (!_HasSlot(index) || found == mHeroes.end())
        return;
    std::swap(*found, mHeroes[index]);
    // The field shows the selected team only; closing a gap in another one must not move its units.
    if (mRoster.GetSelectedTeam() == this)
        mPlayer.OnHeroesSwapped(index, static_cast<int>(found - mHeroes.begin()));
    mRoster.TeamChanged();
}

void RosterTeam::ReloadHeroes()
{
    for (int index = 0; index < HeroCount(); ++index)
        mPlayer.LoadHero(mHeroes[index], index);
    mRoster.TeamChanged();
}

// One pass carries a gap to the end by swapping it with its right-hand neighbour: A, empty, B, C,
// D becomes A, B, C, D, empty. Each swap reports a change of its own through SwapHeroes.
void RosterTeam::UpdateHeroIndexes()
{
    for (int index = 0; index + 1 < HeroCount(); ++index) {
        if (!mHeroes[index])
            SwapHeroes(index, mHeroes[index + 1]);
    }
    mPlayer.UpdateAfterLockHero();
}

void RosterTeam::AddHero(RosterHero* hero)
{
    if (HeroCount() >= Roster::kTeamHeroCount)
        mHeroes.front() = hero;
    else
        mHeroes.push_back(hero);
}

// The slot stays and becomes empty, so the other heroes keep their indexes.
void RosterTeam::RemoveHero(int id)
{
    if (const auto found = std::ranges::find_if(mHeroes, HasId(id)); found != mHeroes.end())
        *found = nullptr;
}

void RosterTeam::RemoveHeroAtIndex(int index)
{
    if (_HasSlot(index))
        mHeroes[index] = nullptr;
}

// Makes exactly five slots whatever the length of the list, with -1 as the id where none can be
// read.
bool RosterTeam::SetData(const Json& heroIds)
{
    mHeroes.clear();
    for (int slot = 0; slot < Roster::kTeamHeroCount; ++slot)
        mHeroes.push_back(mRoster.GetHero(json::AsInt(json::At(heroIds, slot), -1)));
    return true;
}

// Empty slots leave no mark: heroes 3, 7 and 9 with gaps between them give "3,7,9". A team that
// was never set up gives an empty string.
std::string RosterTeam::GetSave() const
{
    if (HeroCount() < Roster::kTeamHeroCount)
        return {};
    std::vector<std::string> ids;
    for (const RosterHero* hero : mHeroes) {
        if (hero)
            ids.push_back(std::to_string(hero->Id()));
    }
    return Join(ids, ",");
}

// No "teams" entry is a success that changes nothing; a missing "current" is a failure that still
// leaves index 0 selected. An index with no team also falls back to 0.
bool Roster::SetTeamData(const Json& userData)
{
    if (!Profile::HasValue(userData, "teams"))
        return true;
    const Json& data = json::Member(json::Member(userData, "teams"), "data");
    mTeamSelectedIndex = 0;
    if (!Profile::HasNumber(data, "current"))
        return false;
    if (const int current = json::Int(data, "current"); GetTeam(current))
        mTeamSelectedIndex = current;

    const Json& teams = json::Array(data, "teams");
    for (std::size_t index = 0; index < std::min(teams.size(), mTeams.size()); ++index)
        mTeams[index]->SetData(teams[index]);
    return true;
}

Roster::Team* Roster::GetTeam(int index) const
{
    return index >= 0 && index < kTeamCount ? mTeams[index].get() : nullptr;
}

// A number with no team leaves the selection as it was, though the log line has been written by
// then. TeamChanged is not called here.
void Roster::ChangeToTeam(int teamNumber)
{
    LOG_INFO(Roster, "Roster Team Index Changing From {0} to {1}\n", mTeamSelectedIndex, teamNumber);
    if (GetTeam(teamNumber))
        mTeamSelectedIndex = teamNumber;
}

void Roster::TeamChanged()
{
    // The figures must be current before the matchmaker and the listeners are told.
    CalcAllRosterCombatStats();
    if (MatchmakerClient::self && MatchmakerClient::self->IsReady())
        MatchmakerClient::self->SendHeroes();
    sOnTeamChange.Raise(*this);
}

bool Roster::IsHeroOnTeam(int teamIndex, int id) const
{
    const Team* team = GetTeam(teamIndex);
    return team && team->HasHero(id);
}

// Goes by the number of slots, so a team with five empty slots does not count as empty, while a
// missing team does.
bool Roster::IsTeamEmpty(int teamIndex) const
{
    const Team* team = GetTeam(teamIndex);
    return !team || team->HeroCount() < kTeamHeroCount;
}

void Roster::CloneSelectedTeam(int teamIndex)
{
    Team* team = GetTeam(teamIndex);
    // Cloning the selected team onto itself would clear the heroes it is about to copy.
    if (!team || team == GetSelectedTeam())
        return;
    team->Clear();
    for (Hero* hero : GetSelectedTeam()->HeroList())
        team->AddHero(hero);
}

double Roster::GetTeamPower() const
{
    double power = 0;
    for (Hero* hero : GetSelectedTeam()->HeroList()) {
        if (hero)
            power += hero->GetPower();
    }
    return power;
}

bool Roster::CanTeamLvlUp() const
{
    return AnyHero(*GetSelectedTeam(), [gold = mPlayer.Gold()](const Hero& hero) { return hero.LevelCost() <= gold; });
}

bool Roster::CanHeroesUpgrade() const
{
    // A buildable item counts for unlocked heroes alone; a locked hero counts only through
    // CanUpgrade.
    return AnyHero(*GetSelectedTeam(),
                   [](const Hero& hero) { return hero.CanUpgrade() || (hero.IsUnlocked() && hero.CanBuildItem()); });
}

// A hero that the roster lacks leaves its slot as it was. SetHero comes first, because
// SetTeamHeroIndestructible looks up the unit of the hero in that slot.
void Roster::SetupTutTeam()
{
    constexpr std::array<int, kTeamHeroCount> kTutorialTeam{1, 15, 17, 11, 14};
    for (int slot = 0; slot < kTeamHeroCount; ++slot) {
        if (Hero* hero = GetHero(kTutorialTeam[slot])) {
            GetSelectedTeam()->SetHero(slot, hero);
            SetTeamHeroIndestructible(slot, true);
        }
    }
}

// Hero is the roster's record and ::Hero the unit on the field; with an empty slot or no unit
// nothing happens.
void Roster::SetTeamHeroIndestructible(int index, bool indestructible)
{
    const Hero* hero = GetSelectedTeam()->GetHero(index);
    if (::Hero* unit = hero ? mPlayer.FindHero(hero) : nullptr)
        unit->SetIndestructible(indestructible ? 1.0f : 0.0f);
}
