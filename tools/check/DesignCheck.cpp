/*
 * Checks the design tables against each other and against the texts, sprites and documents that
 * the game needs for them. The tables of rules at the top say what must hold, and the constructor
 * of DesignCheck runs them one after another, followed by checks too particular for a table. Each
 * check reports through Expect, which gathers faults instead of stopping, so one run shows them
 * together. CheckDesign returns the gathered faults, and an empty list means that these checks
 * found nothing.
 */
#include "tools/check/DesignCheck.h"

#include "app/LocalDataManager.h"
#include "app/Prelude.h"
#include "content/design/WorldValues.h"
#include "tools/common/Csv.h"
#include "tools/common/DesignTables.h"
#include "tools/common/TextList.h"

#include <set>

namespace {

using tools::DesignTable;
using Row = DesignTable::Row;

/// A column that holds ids of another table. With a condition, only in the rows whose `when` column has that value.
struct Reference {
    // A rule applies to each table with a column of this name, unless the fields below narrow it
    // down. A new table that uses the name is thus checked without a new entry.
    std::string_view column;
    std::string_view target;
    // Tables without this column are passed over by the rule.
    std::string_view when = {};
    int is = 0;
    /// Empty for every table that has the column.
    std::string_view table = {};
    /// In a table with this column, 0 stands for the row's own thing and needs no target.
    std::string_view zeroIsOwnWith = {};
};

// With {"resource_id", "heroes", "reward_type_id", 1}, a row of reward type 1 and resource 7 needs
// a hero with the id 7. A type without an entry gets no check of its resource, so a new type that
// points to a table needs an entry here.
const std::vector<Reference> kReferences{
    {"achievement_degree_id", "achievement_degrees"},
    {"achievement_id", "achievements"},
    {"bag_id", "bags"},
    {"boss_id", "bosses"},
    {"bulk_chest_id", "bulk_chests"},
    {"chest_id", "chests"},
    {"crate_id", "crates"},
    {"discount_id", "purchasable_discounts"},
    {"gearset_id", "gearsets"},
    {"grunt_id", "grunts"},
    {"guild_chest_id", "guild_chests"},
    {"hero_id", "heroes"},
    {"item_id", "items"},
    {"login_incentive_id", "login_incentives"},
    {"occasion_id", "occasions"},
    {"pack_id", "packs"},
    {"purchasable_id", "purchasables"},
    {"quest_id", "quests"},
    {"relic_id", "relics"},
    {"ruleset_id", "store_rulesets"},
    {"sale_id", "store_sales"},
    {"stage_id", "stages"},
    {"step_id", "purchasable_steps"},
    {"trunk_id", "trunks"},
    {.column = "base_star_level", .target = "star_levels"},
    {.column = "tier_id", .target = "tiers", .table = "tier_rewards"},
    {.column = "resource_id", .target = "guild_chests", .table = "guild_chest_calendar"},
    {.column = "resource_id", .target = "bosses", .table = "multiplayer_boss_schedule"},
    {"resource_id", "heroes", "reward_type_id", 1},
    {"resource_id", "items", "reward_type_id", 2},
    {"resource_id", "powerups", "reward_type_id", 10},
    // A crate's relic without an id is the relic of the crate's boss.
    {.column = "resource_id", .target = "relics", .when = "reward_type_id", .is = 12, .zeroIsOwnWith = "crate_id"},
    {"resource_id", "chests", "item_type_id", 1},
    {"resource_id", "purchasables", "item_type_id", 2},
    {"resource_id", "heroes", "quest_type_id", 7},
    {"resource_id", "heroes", "quest_type_id", 8},
    {"resource_id", "heroes", "quest_type_id", 10},
    {"resource_id", "bosses", "quest_type_id", 11},
};

// The names appear in lower case in the fault messages, as in "no sprite UI/Boss/Banners/Boss3".
enum class Kind { Text, Sprite, Document };

/// What each row of a table needs outside the database: the pattern, filled with the row's value of the column.
struct Need {
    std::string_view table;
    Kind kind;
    // {0} stands for the value of the column, and each pattern must be found for each row of the
    // table.
    std::vector<std::string_view> patterns;
    std::string_view column = "id";
};

// An entry has one kind and one column, so a table comes up several times. An item with the id 5
// and the rarity_id 3 needs the texts DisplayName_Items5 and ItemRarity_3 and the sprites
// UI/ItemIcons/5 and UI/ItemIcons/Rarities/3.
const std::vector<Need> kNeeds{
    {"heroes",
     Kind::Text,
     {"DisplayName_Heroes{0}", "AbilityName_Hero{0}_StarLevel1", "AbilityDesc_Hero{0}_StarLevel1",
      "AbilityName_Hero{0}_StarLevel2", "AbilityDesc_Hero{0}_StarLevel2", "AbilityName_Hero{0}_StarLevel3",
      "AbilityDesc_Hero{0}_StarLevel3", "AbilityName_Hero{0}_StarLevel4", "AbilityDesc_Hero{0}_StarLevel4",
      "AbilityName_Hero{0}_StarLevel5", "AbilityDesc_Hero{0}_StarLevel5"}},
    {"heroes", Kind::Text, {"Talent_Stat{0}"}, "trait_stat_id"},
    {"heroes",
     Kind::Sprite,
     {"Bundles/Units/Heroes/Hero{0}/Hero{0}", "Bundles/Units/Heroes/Hero{0}/Banner", "UI/Sales/reward_hero_{0}"}},
    {"heroes",
     Kind::Document,
     {"Bundles/Units/Heroes/Hero{0}/Data", "Bundles/Units/Heroes/Hero{0}/Obj",
      "Bundles/Units/Heroes/Hero{0}/BannerParticle", "Bundles/Units/Heroes/Hero{0}/FanfareFx",
      "Bundles/Units/Heroes/Hero{0}_anim/Anims", "Bundles/Units/Heroes/Hero{0}_anim/AnimsF"}},
    {"grunts", Kind::Text, {"DisplayName_Grunts{0}"}},
    {"grunts",
     Kind::Document,
     {"Bundles/Units/Enemies/Grunt{0}/Data", "Bundles/Units/Enemies/Grunt{0}/Obj", "Bundles/Units/Enemies/Grunt{0}/FSM",
      "Bundles/Units/Enemies/Grunt{0}/Anims", "Bundles/Units/Enemies/Grunt{0}/ShotAnims"}},
    {"bosses", Kind::Text, {"DisplayName_Bosses{0}"}},
    {"bosses", Kind::Sprite, {"UI/Boss/Banners/Boss{0}"}},
    {"bosses",
     Kind::Document,
     {"Bundles/Units/Enemies/Boss{0}/Data", "Bundles/Units/Enemies/Boss{0}/Obj", "Bundles/Units/Enemies/Boss{0}/FSM",
      "Bundles/Units/Enemies/Boss{0}/FSMMP", "Bundles/Units/Enemies/Boss{0}/Anims",
      "Bundles/Units/Enemies/Boss{0}/ShotAnims"}},
    {"items", Kind::Text, {"DisplayName_Items{0}"}},
    {"items", Kind::Sprite, {"UI/ItemIcons/{0}"}},
    {"items", Kind::Text, {"ItemRarity_{0}"}, "rarity_id"},
    {"items", Kind::Sprite, {"UI/ItemIcons/Rarities/{0}"}, "rarity_id"},
    {"relics", Kind::Text, {"DisplayName_Relics{0}"}},
    {"relics", Kind::Sprite, {"UI/RelicIcons/{0}"}},
    {"powerups", Kind::Text, {"DisplayName_Powerups{0}"}},
    {"powerups", Kind::Text, {"Powerups_Description_{0}"}, "powerup_type_id"},
    {"powerups", Kind::Sprite, {"UI/Powerups/{0}"}, "powerup_type_id"},
    {"quests", Kind::Text, {"DisplayName_Quests{0}"}},
    {"quests", Kind::Text, {"Quests_Description_{0}"}, "quest_type_id"},
    {"quests", Kind::Sprite, {"UI/QuestIcons/{0}"}, "quest_type_id"},
    {"achievements", Kind::Text, {"DisplayName_Achievements{0}", "DisplayDesc_Achievements{0}"}},
    {"chests", Kind::Text, {"DisplayName_Chests{0}"}},
    {"chests", Kind::Sprite, {"UI/Sprites/GachaChests/{0}", "UI/Sprites/GachaChests/Open/{0}"}, "icon"},
    {"occasion_currencies", Kind::Text, {"Currency_{0}_Name"}},
    {"occasion_currencies", Kind::Sprite, {"Currencies/icon_currency_{0}"}},
    {"store_sales", Kind::Text, {"Saleid_{0}_Bannerheader"}},
    {"store_sales", Kind::Sprite, {"UI/Sales/frame_shopcard_sale_{0}"}},
    {"purchasables", Kind::Sprite, {"UI/Sprites/{0}"}, "icon"},
};

/// The rows that the game's code names by number.
const std::vector<std::pair<std::string_view, std::vector<int>>> kFixedIds{
    {"heroes", {1, 9, 11, 12, 13, 14, 15, 16, 17, 19, 34, 35}},
    {"grunts", {3, 9, 10, 11, 13, 14, 15, 21}},
    {"bosses", {3, 9, 19, 35, 36, 37, 38, 62, 63}},
    {"items", {194}},
    {"powerups", {7, 9, 11, 13, 15, 17}},
    {"achievements", {2, 4, 5, 6, 7, 8, 9, 10}},
    {"icons", {1}},
    {"purchasables", {1}},
    {"store_sales", {1, 4, 5, 6, 7, 8, 9, 10, 11, 14, 19, 20, 21, 22}},
    {"chests", {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33,
                34, 35, 36, 40, 41, 43, 44, 45, 46, 48, 50, 52, 53, 54, 55, 56, 57, 58, 59}},
    {"occasions", {6, 13}},
    {"occasion_currencies", {2, 9}},
};

/// How many rows of `child` each row of `parent` must own.
struct Ownership {
    std::string_view parent;
    std::string_view child;
    // The column of the child that holds the parent's id.
    std::string_view column;
    int least = 1;
    int most = std::numeric_limits<int>::max();
};

// A single number is a lower limit and a pair of equal numbers an exact count: a hero needs at
// least 9 gearsets, and a gearset exactly 8 items. Entries without numbers ask for at least one
// row.
const std::vector<Ownership> kOwnerships{
    {"heroes", "gearsets", "hero_id", 9},
    {"gearsets", "gearset_item", "gearset_id", 8, 8},
    {"items", "item_stat", "item_id"},
    {"relics", "bosses", "relic_id", 1, 1},
    {"relics", "relic_stat", "relic_id"},
    {"bosses", "crates", "boss_id", 26},
    {"crates", "crate_rewards", "crate_id"},
    {"packs", "pack_grunt", "pack_id"},
    {"quests", "quest_rewards", "quest_id"},
    {"achievements", "achievement_degrees", "achievement_id", 5, 5},
    {"achievement_degrees", "achievement_degree_rewards", "achievement_degree_id"},
    {"login_incentives", "login_incentive_rewards", "login_incentive_id", 31},
    {"bags", "bag_rewards", "bag_id"},
    {"chests", "chest_rewards", "chest_id"},
    {"guild_chests", "guild_chest_rewards", "guild_chest_id", 3},
    {"store_sales", "store_rulesets", "sale_id"},
};

/// Some row of the table must have each of the values from `first` to `last` in the column.
struct Coverage {
    std::string_view table;
    std::string_view column;
    // Both ends are included, so 0 to 0 asks for the one value 0.
    int first;
    int last;
};

const std::vector<Coverage> kCoverages{
    {"relic_stat", "stat_id", 1, 13}, {"powerups", "powerup_type_id", 1, 7},
    {"powerups", "fairy_tier", 1, 2}, {"quests", "quest_type_id", 1, 13},
    {"bags", "tier", 1, 16},          {"ticket_rolls", "vip_level", 0, 0},
    {"stages", "zone_id", 0, 1},
};

// Does its work in the constructor; afterwards there is nothing left to do but fetch the faults.
class DesignCheck {
public:
    explicit DesignCheck(const std::filesystem::path& assets)
        : mDesign(tools::ReadDesign(assets / "design", Time::UtcNow().Date()))
    {
        // Must come before the checks, since Exists looks for text names in this set.
        for (const tools::TextEntry& text : tools::ReadTexts(assets / "texts"))
            mTexts.insert(text.name);

        std::ranges::for_each(kReferences, std::bind_front(&DesignCheck::CheckReference, this));
        std::ranges::for_each(kNeeds, std::bind_front(&DesignCheck::CheckNeed, this));
        std::ranges::for_each(kOwnerships, std::bind_front(&DesignCheck::CheckOwnership, this));
        std::ranges::for_each(kCoverages, std::bind_front(&DesignCheck::CheckCoverage, this));
        CheckFixedIds();
        CheckUniqueNames({"heroes"});
        // Grunts and bosses are checked together, so a grunt may not share its name with a boss
        // either.
        CheckUniqueNames({"grunts", "bosses"});
        CheckUniqueNames({"items"});
        CheckConstants();
        CheckBosses();
        CheckStages();
        CheckGearTiers();
        CheckPowerups();
        CheckWorlds();
        CheckLessonRows();
        CheckShipping(assets);
    }

    std::vector<std::string> Faults() const { return {mFaults.begin(), mFaults.end()}; }

private:
    // The name must be that of a table in the design, which holds for the rule tables above as
    // well.
    const DesignTable& Table(std::string_view name) const { return mDesign.at(std::string(name)); }

    // Two rules can find the same fault in a row, and the set then keeps it once. Callers build
    // the message even when the condition holds, which is why CheckReference, with its many rows,
    // tests first and calls this just for faults.
    void Expect(bool holds, const DesignTable& table, int line, std::string_view message)
    {
        if (!holds)
            mFaults.insert(Format("{0}:{1}: {2}", table.file, line, message));
    }

    // Keeps repeated values, since CheckOwnership counts them. The other checks need no more than
    // whether a value is there or, for the zones, how often.
    static std::multiset<int> ValuesOf(const DesignTable& table, std::string_view column)
    {
        std::multiset<int> values;
        for (const Row& row : table.rows)
            values.insert(table.Int(row, column));
        return values;
    }

    bool Exists(Kind kind, const std::string& name) const
    {
        if (kind == Kind::Text)
            return mTexts.contains(name);
        return kind == Kind::Sprite ? Resources::TryLoad<Sprite>(name) != nullptr
                                    : Resources::Document(name) != nullptr;
    }

    // Collects the target's ids once, then goes through the tables that have the columns the rule
    // asks for. A table that lacks them is no fault.
    void CheckReference(const Reference& reference)
    {
        const std::multiset<int> ids = ValuesOf(Table(reference.target), "id");
        const bool isConditional = !reference.when.empty();
        for (const auto& [name, table] : mDesign) {
            if (!table.Has(reference.column) || (isConditional && !table.Has(reference.when)) ||
                (!reference.table.empty() && name != reference.table))
                continue;

            // In a nullable column 0 means that there is no reference. This does not hold for a
            // rule with a condition, where the other column already says that the row refers to
            // something.
            const bool isOptional = !isConditional && table.columns[table.IndexOf(reference.column)].nullable;
            // Depends on the table, not on the row: a reward of type 12 with the resource 0 passes
            // in a table that has crate_id, but is looked up among the relics in one that has not.
            const bool mayBeOwn = !reference.zeroIsOwnWith.empty() && table.Has(reference.zeroIsOwnWith);
            for (const Row& row : table.rows) {
                const int id = table.Int(row, reference.column);
                // A rule with a condition applies where `when` matches, and one without applies to
                // each row but the zeros of a nullable column. The last line then takes out the
                // zeros that mean the row's own thing.
                const bool applies =
                    (isConditional ? table.Int(row, reference.when) == reference.is : !isOptional || id != 0) &&
                    !(mayBeOwn && id == 0);
                if (applies && !ids.contains(id))
                    Expect(false, table, row.line,
                           Format("{0} {1} is not in {2}", reference.column, id, reference.target));
            }
        }
    }

    void CheckNeed(const Need& need)
    {
        const DesignTable& table = Table(need.table);
        for (const Row& row : table.rows) {
            const std::string text = table.Text(row, need.column);
            for (const std::string_view pattern : need.patterns) {
                // A column that gives no text is read as a number, so ids and names such as those
                // in `icon` can use the same patterns.
                const std::string name =
                    text.empty() ? Format(pattern, table.Int(row, need.column)) : Format(pattern, text);
                Expect(Exists(need.kind, name), table, row.line,
                       Format("no {0} {1}", ToLower(EnumName(need.kind)), name));
            }
        }
    }

    // Counts how often the parent's id occurs in the child's column. The fault goes to the
    // parent's row, since missing children have no line of their own.
    void CheckOwnership(const Ownership& rule)
    {
        const DesignTable& parent = Table(rule.parent);
        const std::multiset<int> owners = ValuesOf(Table(rule.child), rule.column);
        for (const Row& row : parent.rows) {
            const auto count = static_cast<int>(owners.count(parent.Int(row, "id")));
            // The message names just the lower limit. That is enough while each entry that sets
            // `most` sets it equal to `least`; one with two different limits would need another
            // wording.
            Expect(count >= rule.least && count <= rule.most, parent, row.line,
                   Format("has {0} rows in {1}, and needs {2} {3}", count, rule.child,
                          rule.least == rule.most ? "exactly" : "at least", rule.least));
        }
    }

    void CheckCoverage(const Coverage& rule)
    {
        const DesignTable& table = Table(rule.table);
        const std::multiset<int> values = ValuesOf(table, rule.column);
        for (int value = rule.first; value <= rule.last; ++value)
            Expect(values.contains(value), table, 1, Format("no row has the {0} {1}", rule.column, value));
    }

    void CheckFixedIds()
    {
        for (const auto& [name, ids] : kFixedIds) {
            const DesignTable& table = Table(name);
            for (const int id : ids) {
                // A row that is switched off counts as missing. Tables without the column
                // `enabled` need just the id.
                const bool isThere = std::ranges::any_of(table.rows, [&](const Row& row) {
                    return table.Int(row, "id") == id && (!table.Has("enabled") || table.Int(row, "enabled") != 0);
                });
                Expect(isThere, table, 1, Format("the game needs an enabled row with the id {0}", id));
            }
        }
    }

    /// The game looks these rows up by name.
    void CheckUniqueNames(std::initializer_list<std::string_view> tables)
    {
        // Shared by the tables of one call, so the second use of a name is a fault wherever the
        // first one was. The fault goes to the later row.
        std::set<std::string> names;
        for (const std::string_view name : tables) {
            const DesignTable& table = Table(name);
            for (const Row& row : table.rows)
                Expect(names.insert(table.Text(row, "name")).second, table, row.line, "the name is taken");
        }
    }

    void CheckConstants()
    {
        // Below 1.08 the first round's enemy has no health; the first prestige bag lies at round 600.
        const std::map<std::string_view, double> floors{{"monster_health", 1.08}, {"max_round", 10599},
                                                        {"hero_dodge", 0},        {"hero_dodge_cap", 0},
                                                        {"hero_base_cost", 0},    {"max_mp", 0}};
        const DesignTable& table = Table("game_constants");
        // Without rows the loop below checks nothing, so an empty table shows up through this
        // fault alone.
        Expect(table.rows.size() == 1, table, 1, "needs exactly one row");
        for (const Row& row : table.rows) {
            // The floors themselves are not allowed: a max_round of 10599 is a fault and 10600 is
            // not.
            for (const auto& [column, floor] : floors)
                Expect(table.Number(row, column) > floor, table, row.line,
                       Format("{0} must be above {1}", column, floor));
        }
    }

    void CheckBosses()
    {
        const DesignTable& table = Table("bosses");
        for (const Row& row : table.rows) {
            Expect(table.Number(row, "health") > 0, table, row.line, "health must be above 0");
            // A value of exactly 1 is already a fault, while negative ones pass.
            for (const char* column : {"physical_pen", "magic_pen", "dodge_pen", "physical_resist", "magic_resist"})
                Expect(table.Number(row, column) < 1, table, row.line, Format("{0} must be below 1", column));
        }
    }

    /// The (owner, number) pairs of a table, each of which may occur once.
    std::set<std::pair<int, int>> UniquePairs(const DesignTable& table, std::string_view owner, std::string_view number)
    {
        // Reports repeated pairs on the way and returns the set, so that the caller can look up a
        // neighbour such as the tier below or round 1.
        std::set<std::pair<int, int>> pairs;
        for (const Row& row : table.rows) {
            const std::pair pair{table.Int(row, owner), table.Int(row, number)};
            Expect(pairs.insert(pair).second, table, row.line,
                   Format("{0} {1} already has the {2} {3}", owner, pair.first, number, pair.second));
        }
        return pairs;
    }

    void CheckStages()
    {
        // Called for its faults alone; a stage may have one boss for a round at most.
        UniquePairs(Table("stage_round_boss"), "stage_id", "round");
        const auto packs = UniquePairs(Table("packs"), "stage_id", "round");
        const DesignTable& stages = Table("stages");
        // Looks for the pair of the stage's id and round 1 among the packs.
        for (const Row& row : stages.rows)
            Expect(packs.contains({stages.Int(row, "id"), 1}), stages, row.line, "needs a pack at round 1");

        // Zone 0 is the tutorial's; from zone 1 on, each stage is 1000 rounds and each zone ten stages.
        const DesignTable& constants = Table("game_constants");
        const std::multiset<int> zones = ValuesOf(stages, "zone_id");
        for (const Row& row : constants.rows) {
            // Whole thousands, so a max_round of 25000 gives the last stage 25. Zones 1 and 2 are
            // then checked: zone 1 needs min(25 - 10 + 1, 10) = 10 stages and zone 2 needs min(25
            // - 20 + 1, 10) = 6.
            const int lastStage = constants.Int(row, "max_round") / 1000;
            for (int zone = 1; zone <= lastStage / 10; ++zone) {
                // The limit of the loop keeps lastStage at zone * 10 or above, so the number is at
                // least 1 and the cast cannot wrap around.
                const auto needed = static_cast<std::size_t>(std::min(lastStage - zone * 10 + 1, 10));
                Expect(zones.count(zone) >= needed, constants, row.line,
                       Format("max_round needs {0} stages in zone {1}", needed, zone));
            }
        }
    }

    void CheckGearTiers()
    {
        const DesignTable& table = Table("gearsets");
        const auto tiers = UniquePairs(table, "hero_id", "tier_id");
        for (const Row& row : table.rows) {
            const int tier = table.Int(row, "tier_id");
            // Asking for the tier just below is enough: tier 3 needs tier 2, which in its own row
            // needs tier 1. A tier of 0 or less is caught too, since such a chain never reaches 1.
            // With the 9 gearsets that kOwnerships asks for and no repeated pairs, each hero has
            // at least the tiers 1 to 9.
            Expect(tier == 1 || tiers.contains({table.Int(row, "hero_id"), tier - 1}), table, row.line,
                   "a hero's tiers must count from 1 without gaps");
        }
    }

    void CheckPowerups()
    {
        const DesignTable& table = Table("powerups");
        int adGems = 0;
        for (const Row& row : table.rows) {
            // Asked of each powerup, also of those that the next test leaves out.
            Expect(ParseNumber<double>(table.Text(row, "params")).has_value(), table, row.line,
                   "params must be a number");
            // What follows concerns the enabled powerups of fairy tier 2, so a disabled one
            // neither needs its text nor counts towards adGems.
            if (table.Int(row, "fairy_tier") != 2 || table.Int(row, "enabled") == 0)
                continue;
            // The comparison adds 1 or 0.
            adGems += table.Int(row, "powerup_type_id") == 7;
            const std::string text = Format("FairyReward_{0}", table.Int(row, "id"));
            Expect(Exists(Kind::Text, text), table, row.line, "no text " + text);
        }
        // The inventory leaves out the first of them only.
        Expect(adGems == 1, table, 1, "fairy tier 2 needs exactly one powerup of type 7");
    }

    void CheckWorlds()
    {
        const Ref<WorldValues> worlds = Resources::Load<WorldValues>("Game/WorldValues");
        const DesignTable& stages = Table("stages");
        for (const Row& row : stages.rows) {
            // A negative zone turns into a huge number here, and so fails the comparison with the
            // size instead of reaching the index.
            const auto zone = static_cast<std::size_t>(stages.Int(row, "zone_id"));
            // The size must be compared first, as the second half reads the zone. A zone that
            // exists but has no stages is a fault as well.
            const bool hasWorlds = zone < worlds->m_Zones.size() && !worlds->m_Zones[zone].m_Stages.empty();
            Expect(hasWorlds, stages, row.line, "Game/WorldValues has no worlds for its zone");
            if (!hasWorlds)
                continue;
            for (const WorldValues::Stage& world : worlds->m_Zones[zone].m_Stages) {
                const std::string scene = "Scenes/" + world.m_WorldName;
                Expect(Exists(Kind::Document, scene), stages, row.line, "no scene " + scene);
            }
        }
    }

    /// The first row with these values in these columns, whose lack is a fault.
    const Row* RequireRow(std::string_view name, std::initializer_list<std::pair<std::string_view, int>> cells)
    {
        // Returns a pointer into mDesign, which stays good as long as the table is not changed. On
        // null the fault is already noted, so the caller just leaves out what depends on the row.
        const DesignTable& table = Table(name);
        const auto row = std::ranges::find_if(table.rows, [&](const Row& each) {
            return std::ranges::all_of(cells,
                                       [&](const auto& cell) { return table.Int(each, cell.first) == cell.second; });
        });
        if (row != table.rows.end())
            return &*row;
        // Builds the wording from the same cells, as in "the lessons need a row with hero_id 15,
        // tier_id 1".
        std::vector<std::string> wanted;
        for (const auto& [column, value] : cells)
            wanted.push_back(Format("{0} {1}", column, value));
        Expect(false, table, 1, "the lessons need a row with " + Join(wanted, ", "));
        return nullptr;
    }

    void CheckLessonRows()
    {
        RequireRow("achievement_degrees", {{"achievement_id", 10}, {"quantity", 40}});
        // The item is looked for in the gearset that was found, since its id is not fixed. Without
        // the gearset a second fault would say nothing new.
        if (const Row* gearset = RequireRow("gearsets", {{"hero_id", 15}, {"tier_id", 1}}))
            RequireRow("gearset_item", {{"gearset_id", Table("gearsets").Int(*gearset, "id")}, {"item_id", 194}});
        // If several stages lie in zone 0, the first in the table is the one that must have the
        // bosses.
        if (const Row* tutorial = RequireRow("stages", {{"zone_id", 0}})) {
            const int stage = Table("stages").Int(*tutorial, "id");
            // Pairs of boss and round: boss 62 at round 10, 63 at round 15 and 9 at round 30.
            for (const auto& [boss, round] : {std::pair{62, 10}, {63, 15}, {9, 30}})
                RequireRow("stage_round_boss", {{"stage_id", stage}, {"boss_id", boss}, {"round", round}});
        }
    }

    /// The game looks for a unit either in its package or in the bundle of the unit's name.
    void CheckShipping(const std::filesystem::path& assets)
    {
        const tools::Csv list = tools::Csv::Read(assets / "bundles.csv");
        std::set<std::string> bundles;
        for (const tools::Csv::Row& row : list.rows)
            bundles.insert(list.Cell(row, "name"));

        const auto packaged = Resources::Load<LocalDataManager>("Data/Local/LocalDataManager");
        for (const auto& [name, kind] : {std::pair{"heroes", "Hero"}, {"grunts", "Grunt"}, {"bosses", "Boss"}}) {
            const DesignTable& table = Table(name);
            for (const Row& row : table.rows) {
                const std::string unit = Format("{0}{1}", kind, table.Int(row, "id"));
                // The two must differ, so a unit in both places is a fault just like one in
                // neither. The package is asked for the name as it stands, such as Hero12, and the
                // list of bundles for the lower case hero12.
                Expect(packaged->Contains(unit) != bundles.contains(ToLower(unit)), table, row.line,
                       unit + " must be either in LocalDataManager or in bundles.csv");
            }
        }
    }

    tools::Design mDesign;
    // The names of the texts without their wordings, so a text that lacks a translation still
    // counts as present.
    std::set<std::string> mTexts;
    // A set, so that a repeated fault is listed once and the order does not depend on which check
    // ran first.
    std::set<std::string> mFaults;
};

} // namespace

std::vector<std::string> CheckDesign(const std::filesystem::path& assetsFolder)
{
    // The faults are copied out, so they outlive the temporary object.
    return DesignCheck(assetsFolder).Faults();
}
