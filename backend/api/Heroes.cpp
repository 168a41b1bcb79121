// Owning heroes, raising their stars with soulstones, and the teams.

#include "backend/Api.h"
#include "backend/api/Moments.h"
#include "backend/api/Topics.h"
#include "engine/core/Strings.h"

namespace backend {
namespace {

constexpr std::array kStartingTeam{1, 9, 19, 11, 14};
// Team 0 is open to everyone, and each further index needs five more VIP levels: index 1 from VIP
// 5, index 2 from VIP 10.
constexpr int kVipLevelsPerTeam = 5;

void SetUp(Visit& visit)
{
    // The starting heroes cost no soulstones. value() throws if the design lacks one of them.
    for (const int id : kStartingTeam)
        visit.account.heroes[id].stars = visit.design.Find<SQL::Heroes>(id).value().BaseStarLevel;
    visit.account.teams.emplace_back(kStartingTeam.begin(), kStartingTeam.end());
}

void WriteLoginData(Visit& visit, Json& data)
{
    const Account& account = visit.account;
    Json heroes = Json::array();
    for (const auto& [id, hero] : account.heroes) {
        // The gear flags go out as a list of 0 and 1, in slot order.
        heroes.push_back({{"id", id},
                          {"star_level", hero.stars},
                          {"current_level", hero.level},
                          {"highest_level", hero.highestLevel},
                          {"tier_id", hero.gearTier},
                          {"items", std::vector<int>(hero.gear.begin(), hero.gear.end())}});
    }
    data["heroes"] = Envelope(std::move(heroes));
    data["soulstones"] = ById(account.soulstones);
    data["teams"] = Envelope({{"current", account.currentTeam}, {"teams", account.teams}});
}

/// Pays for the steps between two star levels, and answers with the soulstones that are left.
Json PayForStars(Call& call, int heroId, int from, int to)
{
    const auto steps = call.design.Query<SQL::StarLevels>("SELECT * FROM star_levels;");
    // The number of rows is the highest star level, which also keeps the index below in range.
    Require(to <= std::ssize(steps), ApiError::LimitReached);
    int& soulstones = call.account.soulstones[heroId];
    // The row at index n is the price of going from n to n + 1 stars: from 0 to 3 takes rows 0, 1
    // and 2, from 3 to 4 only row 3.
    for (int step = from; step < to; ++step)
        Spend(soulstones, steps.at(static_cast<std::size_t>(step)).Cost, ApiError::NotEnoughSoulstones);
    return Json::object({{"amount", soulstones}});
}

Json PurchaseHero(Call& call)
{
    const auto hero = call.design.Find<SQL::Heroes>(call.Number(0));
    Require(hero && hero->Enabled, ApiError::NotAvailable);
    Require(!call.account.heroes.contains(hero->Id), ApiError::AlreadyOwned);
    call.account.heroes[hero->Id].stars = hero->BaseStarLevel;
    MarkLessonDone(call.account, LessonDeed::UnlockedHero);
    // A new hero costs all the steps from 0 up to its base star level, not just the last one.
    return PayForStars(call, hero->Id, 0, hero->BaseStarLevel);
}

Json PurchaseStar(Call& call)
{
    const int id = call.Number(0);
    Require(call.account.heroes.contains(id), ApiError::NotOwned);
    // Raised first, so that the payment covers the one step just taken: a hero with 3 stars
    // becomes 4 and pays from 3 to 4. PayForStars also refuses a level past the last.
    const int stars = ++call.account.heroes[id].stars;
    return PayForStars(call, id, stars - 1, stars);
}

// Reads ids separated by commas and keeps their order. The heroes must be owned and distinct, and
// exactly fill a team.
std::vector<int> ReadTeam(const Account& account, const std::string& text)
{
    std::vector<int> team;
    for (const std::string& word : engine::Split(text, ',')) {
        const int id = Call::ToInt(word);
        Require(account.heroes.contains(id), ApiError::NotOwned);
        Require(std::ranges::count(team, id) == 0, ApiError::Invalid);
        team.push_back(id);
    }
    Require(team.size() == Account::kTeamSize, ApiError::Invalid);
    return team;
}

Json StoreTeams(Call& call)
{
    Account& account = call.account;
    // Checks a team index and grows the list to hold it, never shrinking it. Skipped places become
    // empty teams: with one team stored, index 2 leaves index 1 empty.
    const auto checked = [&](int index) {
        Require(index >= 0, ApiError::Invalid);
        Require(index <= account.VipLevel() / kVipLevelsPerTeam, ApiError::VipRequired);
        account.teams.resize(std::max<std::size_t>(account.teams.size(), index + 1));
        return index;
    };
    for (const auto& [index, text] : call.Indexed("teams"))
        account.teams[checked(index)] = ReadTeam(account, text);
    // Read after the teams are stored, so the current team may be one that came with this same
    // request.
    account.currentTeam = checked(Call::ToInt(call.Field("current").value_or("")));
    // An index that is allowed but was never filled has just been made as an empty team, and
    // cannot be the current one.
    Require(!account.teams[account.currentTeam].empty(), ApiError::Invalid);
    return {};
}

} // namespace

void AddHeroes(Api& api)
{
    api.OnNewAccount(SetUp);
    api.OnLoginData(WriteLoginData);
    api.Get("purchase-hero/*", PurchaseHero);
    api.Get("purchase-hero-star/*", PurchaseStar);
    api.Post("store-teams", StoreTeams);
}

} // namespace backend
