// The value components that are little more than their queries.

#include "content/design/BossValues.h"
#include "content/design/ConstValues.h"
#include "content/design/HeroValues.h"
#include "content/design/ItemValues.h"
#include "content/design/SQLiteService.h"
#include "content/design/WorldValues.h"
#include "content/design/ZoneValues.h"
#include "ui/Gfx.h"

REGISTER_COMPONENT(HeroValues);
REGISTER_COMPONENT(ItemValues);
REGISTER_COMPONENT(ConstValues);
REGISTER_COMPONENT(BossValues);
REGISTER_COMPONENT(ZoneValues);
REGISTER_COMPONENT(WorldValues);

namespace {

using Db = SQLiteService;

constexpr const char* kUnknownIcon = "UI/ItemIcons/icon_QQ";

/// The numbers as the inside of an IN list.
std::string InList(const std::vector<int>& numbers)
{
    // A ? binds a single value, so a list of varying length has to be written into the SQL text
    // itself. {3, 5} becomes "3,5". An empty list leaves IN (), which SQLite accepts and which
    // matches no row.
    std::vector<std::string> texts;
    std::ranges::transform(numbers, std::back_inserter(texts), [](int number) { return std::to_string(number); });
    return Join(texts, ",");
}

template <class Row>
std::vector<int> Pluck(const std::vector<Row>& rows, int Row::*column)
{
    std::vector<int> values;
    // The member pointer serves as the projection applied to each row. Order and duplicates are
    // kept, so callers that need unique values must ask for them in the SQL.
    std::ranges::transform(rows, std::back_inserter(values), column);
    return values;
}

SpritePtr IconOrUnknown(const std::string& path)
{
    // The first load may come back null, which is what selects the placeholder.
    const SpritePtr icon = Gfx::TryLoad<Sprite>(path);
    return icon ? icon : Gfx::Load<Sprite>(kUnknownIcon);
}

} // namespace

std::vector<SQL::Heroes> HeroValues::GetAll() const
{
    // The bare column is a truth test: 0 and NULL both leave the hero out.
    return Db::Query<SQL::Heroes>("SELECT * FROM heroes WHERE enabled;");
}

std::optional<SQL::Heroes> HeroValues::Get(const std::string& name) const
{
    return Db::QueryFirst<SQL::Heroes>("SELECT * FROM heroes WHERE name = ? AND enabled;", {name});
}

std::optional<SQL::Heroes> HeroValues::Get(int id) const
{
    return Db::QueryFirst<SQL::Heroes>("SELECT * FROM heroes WHERE id = ? AND enabled;", {id});
}

std::vector<SQL::Heroes> HeroValues::GetHeroes(const std::vector<int>& starLvls, const std::vector<int>& heroIDs) const
{
    return Db::Query<SQL::Heroes>(
        Format("SELECT DISTINCT * FROM heroes WHERE enabled = 1 AND base_star_level IN ({0}) OR id IN ({1})",
               InList(starLvls), InList(heroIDs)));
}

std::vector<SQL::Heroes> HeroValues::GetRandom(int count) const
{
    // The shuffle uses the random source set in ConnectToDB. LIMIT cuts the list after shuffling,
    // so no row is drawn twice, and a count above the number of enabled heroes returns them all.
    // SQLite reads a negative limit as no limit.
    return Db::Query<SQL::Heroes>("SELECT * FROM heroes WHERE enabled ORDER BY RANDOM() LIMIT ?;", {count});
}

std::optional<SQL::Items> ItemValues::Get(int id) const
{
    return Db::QueryFirst<SQL::Items>("SELECT * FROM items WHERE id = ?;", {id});
}

std::optional<SQL::Items> ItemValues::Get(const std::string& name) const
{
    return Db::QueryFirst<SQL::Items>("SELECT * FROM items WHERE name = ?;", {name});
}

std::vector<SQL::Items> ItemValues::GetItems(const std::vector<int>& tiers, const std::vector<int>& itemIDs) const
{
    return Db::Query<SQL::Items>(
        Format("SELECT DISTINCT * FROM items WHERE rarity_id IN ({0}) OR id IN ({1})", InList(tiers), InList(itemIDs)));
}

std::vector<SQL::ItemStat> ItemValues::GetStats(int itemId) const
{
    return Db::Query<SQL::ItemStat>("SELECT * FROM item_stat WHERE item_id = ?;", {itemId});
}

std::vector<SQL::ItemStat> ItemValues::GetStats(const std::string& itemName) const
{
    const auto item = Get(itemName);
    // Stats are keyed by item id, so the name is resolved first. An unknown name ends here with an
    // empty list and no second query.
    return item ? GetStats(item->Id) : std::vector<SQL::ItemStat>();
}

int ItemValues::GetGearsetTierCount(const SQL::Heroes& hero) const
{
    // Counts the hero's rows in gearsets, one per tier, so a hero without gearsets gives 0.
    return Db::Scalar("SELECT COUNT(*) FROM gearsets WHERE hero_id = ?;", {hero.Id});
}

std::vector<SQL::Items> ItemValues::GetGearset(const SQL::Heroes& hero, int tier) const
{
    // The hero and tier select the gearset, and gearset_item links it to its items. Sorting by the
    // link's id keeps the slots in a fixed order. Without DISTINCT, an item linked twice to the
    // gearset is returned twice.
    return Db::Query<SQL::Items>("SELECT items.* FROM items INNER JOIN gearset_item ON gearset_item.item_id = items.id "
                                 "INNER JOIN gearsets ON gearsets.id = gearset_item.gearset_id "
                                 "WHERE gearsets.hero_id = ? AND gearsets.tier_id = ? ORDER BY gearset_item.id;",
                                 {hero.Id, tier});
}

std::vector<int> ItemValues::GetRelatedHeroIDs(int itemID) const
{
    // Follows the joins of GetGearset in the other direction. DISTINCT matters because a hero may
    // use the item in several tiers: one needing it in tiers 2 and 5 still yields a single id. No
    // order is requested, so callers should not rely on one.
    const auto heroes = Db::Query<SQL::Heroes>(
        "SELECT DISTINCT heroes.* FROM heroes INNER JOIN gearsets ON gearsets.hero_id = heroes.id "
        "INNER JOIN gearset_item ON gearset_item.gearset_id = gearsets.id "
        "WHERE heroes.enabled = 1 AND gearset_item.item_id = ?;",
        {itemID});
    return Pluck(heroes, &SQL::Heroes::Id);
}

SpritePtr ItemValues::LoadIcon(int id) const
{
    // Icons are found by id alone, without a query: 42 loads "UI/ItemIcons/42".
    return IconOrUnknown(Format("UI/ItemIcons/{0}", id));
}

SpritePtr ItemValues::LoadIcon(const std::string& itemName) const
{
    const auto item = Get(itemName);
    return item ? LoadIcon(item->Id) : Gfx::Load<Sprite>(kUnknownIcon);
}

SpritePtr ItemValues::LoadRelicIcon(int id) const
{
    // A relic without an icon gets the same placeholder as an item.
    return IconOrUnknown(Format("UI/RelicIcons/{0}", id));
}

SpritePtr ItemValues::GetRandomItemSpriteOfRarity(int rarityID) const
{
    // All items of the rarity are shuffled and the first is taken.
    const auto item =
        Db::QueryFirst<SQL::Items>("SELECT * FROM items WHERE rarity_id = ? ORDER BY RANDOM();", {rarityID});
    // Null if the rarity has no items or the chosen one has no icon; unlike LoadIcon, no
    // placeholder steps in, so callers must check.
    return item ? Gfx::TryLoad<Sprite>(Format("UI/ItemIcons/{0}", item->Id)) : nullptr;
}

ConstValues::Constants::Constants(const SQL::GameConstants& row)
    : m_HeroBaseCost(row.HeroBaseCost), m_HeroDodge(row.HeroDodge), m_HeroDodgeCap(row.HeroDodgeCap),
      m_HeroLevelCost(row.HeroLevelCost), m_HeroTenacity(row.HeroTenacity), m_HeroTenacityCap(row.HeroTenacityCap),
      m_MonsterAttack(row.MonsterAttack), m_MonsterGold(row.MonsterGold), m_MonsterHealth(row.MonsterHealth),
      m_MaxRound(ToInt(row.MaxRound)), m_MaxMp(ToInt(row.MaxMp))
{
}

void ConstValues::Init()
{
    self = this;
    RefreshDatabase();
}

void ConstValues::RefreshDatabase()
{
    // Uses the connection directly instead of Query, so the closed case has to be tested here. A
    // closed database and a missing row both end in the error below, and m_Constants then keeps
    // its previous values.
    const auto& database = Db::Connection();
    if (const auto row = database ? database->First<SQL::GameConstants>() : std::nullopt)
        m_Constants = Constants(*row);
    else
        Log::Error("Game constants table in database is invalid");
}

std::optional<SQL::Bosses> BossValues::Get(int id) const
{
    return Db::QueryFirst<SQL::Bosses>("SELECT * FROM bosses WHERE id = ? AND enabled;", {id});
}

std::optional<SQL::Bosses> BossValues::Get(const std::string& name) const
{
    return Db::QueryFirst<SQL::Bosses>("SELECT * FROM bosses WHERE name = ? AND enabled;", {name});
}

std::vector<SQL::Bosses> BossValues::GetSpecial() const
{
    return Db::Query<SQL::Bosses>("SELECT * FROM bosses WHERE special = 1;");
}

std::vector<int> ZoneValues::GetZones() const
{
    // Only zone_id is selected, so the other fields of these rows carry no data and just the id is
    // plucked. Three stages in zone 1 and two in zone 2 give {1, 2}.
    return Pluck(Db::Query<SQL::Stages>("SELECT DISTINCT zone_id FROM stages ORDER BY zone_id ASC;"),
                 &SQL::Stages::ZoneId);
}

std::vector<SQL::Stages> ZoneValues::GetStages(int zoneNum) const
{
    return Db::Query<SQL::Stages>("SELECT * FROM stages WHERE zone_id = ? ORDER BY stages.number ASC;", {zoneNum});
}

std::vector<ZoneValues::RoundEnemyIds> ZoneValues::GetStageEnemies(const SQL::Stages& stage) const
{
    // Packs and bosses come from separate tables and are merged into one list, with one further
    // query per pack for its grunts.
    std::vector<RoundEnemyIds> plan;
    for (const auto& pack : Db::Query<SQL::Packs>("SELECT * FROM packs WHERE stage_id = ?;", {stage.Id})) {
        const auto grunts = Db::Query<SQL::PackGrunt>("SELECT * FROM pack_grunt WHERE pack_id = ?;", {pack.Id});
        // Boss id 0 marks the entry as a pack. A pack without grunts still gets an entry, with an
        // empty list.
        plan.push_back({pack.Round, 0, Pluck(grunts, &SQL::PackGrunt::GruntId)});
    }
    for (const auto& boss :
         Db::Query<SQL::StageRoundBoss>("SELECT * FROM stage_round_boss WHERE stage_id = ?;", {stage.Id}))
        plan.push_back({boss.Round, boss.BossId, {}});

    // Neither query sorts, so the order is made here. Stability keeps packs ahead of a boss on the
    // same round, because bosses were appended later: pack 50, pack 0, boss 50 becomes pack 0,
    // pack 50, boss 50.
    std::ranges::stable_sort(plan, {}, &RoundEnemyIds::mRound);
    return plan;
}

std::optional<SQL::Bosses> ZoneValues::GetBossEnemy(int id) const
{
    return Db::QueryFirst<SQL::Bosses>("SELECT * FROM bosses WHERE id = ?;", {id});
}

std::optional<SQL::Grunts> ZoneValues::GetGruntEnemy(int id) const
{
    return Db::QueryFirst<SQL::Grunts>("SELECT * FROM grunts WHERE id = ?;", {id});
}

void WorldValues::Stage::Bind(Fields& f)
{
    // The key is a plain string, so renaming the member does not change it; data stored under the
    // old key depends on it staying the same.
    f("m_WorldName", m_WorldName);
}

void WorldValues::Zone::Bind(Fields& f)
{
    f("m_Stages", m_Stages);
}

void WorldValues::Bind(Fields& f)
{
    f("m_Zones", m_Zones);
    f("m_MPZones", m_MPZones);
}
