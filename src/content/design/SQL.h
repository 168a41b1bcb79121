#pragma once

#include "platform/ApplicationId.h"
#include "platform/sqlite/Column.h"

#include <tuple>

/// The row classes of the design and locale databases. The game, the baker and the backend all read the schema from
/// here, so this header includes nothing of the game. Dates are UTC days written "yyyy-MM-dd". In a reward row
/// `RewardTypeId` says what is granted, `ResourceId` which one, and `ResourceTierId` of which star level or rarity.
namespace SQL {

using platform::sqlite::Columns;
using platform::sqlite::kNullable;

/// The base of every row class. A lookup of one row gives a std::optional, which is true when the row exists.
struct Table {};

// clang-format off

/// A hero and its base statistics.
struct Heroes : Table {
    static constexpr std::string_view kTable = "heroes";

    int Id = 0;
    std::string Name;
    int Enabled = 0;
    std::string ImageName;
    int BaseStarLevel = 0;
    float CostModifier = 0;
    float PassiveDamage = 0;
    float TapDamage = 0;
    float Health = 0;
    float HealthRegen = 0;
    float DodgeRating = 0;
    float TenacityRating = 0;
    float AttackSpeed = 0;
    int TraitStatId = 0;
    int TierPick = 0;

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"enabled", Enabled}, {"image_name", ImageName},
                {"base_star_level", BaseStarLevel}, {"cost_modifier", CostModifier}, {"passive_damage", PassiveDamage},
                {"tap_damage", TapDamage}, {"health", Health}, {"health_regen", HealthRegen},
                {"dodge_rating", DodgeRating}, {"tenacity_rating", TenacityRating}, {"attack_speed", AttackSpeed},
                {"trait_stat_id", TraitStatId, kNullable}, {"tier_pick", TierPick, kNullable}};
    }
};

/// A piece of gear, made from `Pieces` fragments.
struct Items : Table {
    static constexpr std::string_view kTable = "items";

    int Id = 0;
    std::string Name;
    int RarityId = 0;
    int Pieces = 0;

    Columns Map() { return {{"id", Id}, {"name", Name}, {"rarity_id", RarityId}, {"pieces", Pieces}}; }
};

/// What an item adds to one statistic while it is worn.
struct ItemStat : Table {
    static constexpr std::string_view kTable = "item_stat";

    int Id = 0;
    int ItemId = 0;
    int StatId = 0;
    int Val = 0;

    Columns Map() { return {{"id", Id}, {"item_id", ItemId}, {"stat_id", StatId}, {"val", Val}}; }
};

/// One gear tier of a hero.
struct Gearsets : Table {
    static constexpr std::string_view kTable = "gearsets";

    int Id = 0;
    int HeroId = 0;
    int TierId = 0;

    Columns Map() { return {{"id", Id}, {"hero_id", HeroId}, {"tier_id", TierId}}; }
};

/// One slot of a gear set; the id gives the slot order.
struct GearsetItem : Table {
    static constexpr std::string_view kTable = "gearset_item";

    int Id = 0;
    int GearsetId = 0;
    int ItemId = 0;

    Columns Map() { return {{"id", Id}, {"gearset_id", GearsetId}, {"item_id", ItemId}}; }
};

/// The soulstones for one step; the n-th row (from 0) leads from star level n to n + 1.
struct StarLevels : Table {
    static constexpr std::string_view kTable = "star_levels";

    int Id = 0;
    int Cost = 0;

    Columns Map() { return {{"id", Id}, {"cost", Cost}}; }
};

/// A relic, dropped by the boss that names it.
struct Relics : Table {
    static constexpr std::string_view kTable = "relics";

    int Id = 0;
    std::string Name;

    Columns Map() { return {{"id", Id}, {"name", Name}}; }
};

/// The statistic that a relic raises.
struct RelicStat : Table {
    static constexpr std::string_view kTable = "relic_stat";

    int Id = 0;
    int RelicId = 0;
    int StatId = 0;

    Columns Map() { return {{"id", Id}, {"relic_id", RelicId}, {"stat_id", StatId}}; }
};

/// A boss and its combat values.
struct Bosses : Table {
    static constexpr std::string_view kTable = "bosses";

    int Id = 0;
    std::string Name;
    int Mode = 0;
    int Special = 0;
    int Enabled = 0;
    float Health = 0;
    float PhysicalPen = 0;
    float MagicPen = 0;
    float DodgePen = 0;
    float TenacityPen = 0;
    float NormalAttack = 0;
    float PhysicalResist = 0;
    float MagicResist = 0;
    float Special1 = 0;
    float Special2 = 0;
    float Special3 = 0;
    int RelicId = 0;

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"mode", Mode}, {"special", Special}, {"enabled", Enabled},
                {"health", Health}, {"physical_pen", PhysicalPen}, {"magic_pen", MagicPen}, {"dodge_pen", DodgePen},
                {"tenacity_pen", TenacityPen}, {"normal_attack", NormalAttack}, {"physical_resist", PhysicalResist},
                {"magic_resist", MagicResist}, {"special_1", Special1}, {"special_2", Special2},
                {"special_3", Special3}, {"relic_id", RelicId, kNullable}};
    }
};

/// An ordinary enemy.
struct Grunts : Table {
    static constexpr std::string_view kTable = "grunts";

    int Id = 0;
    std::string Name;
    int Enabled = 0;

    Columns Map() { return {{"id", Id}, {"name", Name}, {"enabled", Enabled}}; }
};

/// A stage of a zone, ordered by `Number`.
struct Stages : Table {
    static constexpr std::string_view kTable = "stages";

    int Id = 0;
    int Number = 0;
    std::string Name;
    int ZoneId = 0;

    Columns Map() { return {{"id", Id}, {"number", Number}, {"name", Name}, {"zone_id", ZoneId}}; }
};

/// The grunts that a stage sends from one of its rounds on.
struct Packs : Table {
    static constexpr std::string_view kTable = "packs";

    int Id = 0;
    int StageId = 0;
    int Round = 0;

    Columns Map() { return {{"id", Id}, {"stage_id", StageId}, {"round", Round}}; }
};

/// One grunt of a pack.
struct PackGrunt : Table {
    static constexpr std::string_view kTable = "pack_grunt";

    int Id = 0;
    int PackId = 0;
    int GruntId = 0;

    Columns Map() { return {{"id", Id}, {"pack_id", PackId}, {"grunt_id", GruntId}}; }
};

/// The boss fought at one round of a stage.
struct StageRoundBoss : Table {
    static constexpr std::string_view kTable = "stage_round_boss";

    int Id = 0;
    int StageId = 0;
    int BossId = 0;
    int Round = 0;

    Columns Map() { return {{"id", Id}, {"stage_id", StageId}, {"boss_id", BossId}, {"round", Round}}; }
};

/// A bonus against a boss from a club VIP level on.
struct BossVipBonuses : Table {
    static constexpr std::string_view kTable = "boss_vip_bonuses";

    int Id = 0;
    int BossId = 0;
    int VipLevel = 0;
    int Bonus = 0;

    Columns Map() { return {{"id", Id}, {"boss_id", BossId}, {"vip_level", VipLevel}, {"bonus", Bonus}}; }
};

/// What a multiplayer victory over a boss gives at one difficulty tier.
struct Crates : Table {
    static constexpr std::string_view kTable = "crates";

    int Id = 0;
    int BossId = 0;
    int Tier = 0;
    std::string Name;
    int Enabled = 0;

    Columns Map() { return {{"id", Id}, {"boss_id", BossId}, {"tier", Tier}, {"name", Name}, {"enabled", Enabled}}; }
};

/// A possible reward of a crate.
struct CrateRewards : Table {
    static constexpr std::string_view kTable = "crate_rewards";

    int Id = 0;
    int CrateId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int TierId = 0;
    int Max = 0;

    Columns Map()
    {
        return {{"id", Id}, {"crate_id", CrateId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"tier_id", TierId, kNullable}, {"max", Max}};
    }
};

/// A certain reward of a crate.
struct CrateFixedRewards : Table {
    static constexpr std::string_view kTable = "crate_fixed_rewards";

    int Id = 0;
    int CrateId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int TierId = 0;
    int Quantity = 0;

    Columns Map()
    {
        return {{"id", Id}, {"crate_id", CrateId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"tier_id", TierId, kNullable}, {"quantity", Quantity}};
    }
};

/// The multiplayer boss (`ResourceId`) of one UTC day.
struct MultiplayerBossSchedule : Table {
    static constexpr std::string_view kTable = "multiplayer_boss_schedule";

    int Id = 0;
    int ResourceId = 0;
    std::string Date;

    Columns Map() { return {{"id", Id}, {"resource_id", ResourceId}, {"date", Date}}; }
};

/// A chest, offered while the highest prestige round lies between `Min` and `Max`.
struct Chests : Table {
    static constexpr std::string_view kTable = "chests";

    int Id = 0;
    std::string Name;
    int Cost = 0;
    int FreePull = 0;
    int Min = 0;
    int Max = 0;
    int Locked = 0;
    int SaleOnly = 0;
    int LimitedStock = 0;
    int MaxPurchases = 0;
    std::string Icon;
    int ChestCurrencyTypeId = 0;
    int ChestCurrencyResourceId = 0;

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"cost", Cost}, {"free_pull", FreePull, kNullable}, {"min", Min},
                {"max", Max}, {"locked", Locked}, {"sale_only", SaleOnly}, {"limited_stock", LimitedStock},
                {"max_purchases", MaxPurchases, kNullable}, {"icon", Icon},
                {"chest_currency_type_id", ChestCurrencyTypeId},
                {"chest_currency_resource_id", ChestCurrencyResourceId, kNullable}};
    }
};

/// A weighted reward of a chest.
struct ChestRewards : Table {
    static constexpr std::string_view kTable = "chest_rewards";

    int Id = 0;
    int ChestId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int TierId = 0;
    int Weight = 0;
    int Min = 0;
    int Max = 0;
    int Priority = 0;

    Columns Map()
    {
        return {{"id", Id}, {"chest_id", ChestId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"tier_id", TierId, kNullable}, {"weight", Weight, kNullable}, {"min", Min, kNullable},
                {"max", Max, kNullable}, {"priority", Priority}};
    }
};

/// Several pulls of a chest at one price.
struct BulkChests : Table {
    static constexpr std::string_view kTable = "bulk_chests";

    int Id = 0;
    int ChestId = 0;
    int Quantity = 0;
    int Cost = 0;
    int FreePull = 0;

    Columns Map()
    {
        return {{"id", Id}, {"chest_id", ChestId}, {"quantity", Quantity}, {"cost", Cost}, {"free_pull", FreePull}};
    }
};

/// The extra reward of a bulk pull.
struct BulkChestRewards : Table {
    static constexpr std::string_view kTable = "bulk_chest_rewards";

    int Id = 0;
    int BulkChestId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int Min = 0;
    int Max = 0;

    Columns Map()
    {
        return {{"id", Id}, {"bulk_chest_id", BulkChestId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable}, {"min", Min},
                {"max", Max}};
    }
};

/// A club chest.
struct GuildChests : Table {
    static constexpr std::string_view kTable = "guild_chests";

    int Id = 0;
    std::string Name;
    int Cost = 0;
    int Enabled = 0;

    Columns Map() { return {{"id", Id}, {"name", Name}, {"cost", Cost}, {"enabled", Enabled}}; }
};

/// A weighted reward of a club chest.
struct GuildChestRewards : Table {
    static constexpr std::string_view kTable = "guild_chest_rewards";

    int Id = 0;
    int GuildChestId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int Weight = 0;
    int Min = 0;
    int Max = 0;

    Columns Map()
    {
        return {{"id", Id}, {"guild_chest_id", GuildChestId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"weight", Weight, kNullable}, {"min", Min, kNullable}, {"max", Max, kNullable}};
    }
};

/// A certain reward of a club chest.
struct GuildChestFixedRewards : Table {
    static constexpr std::string_view kTable = "guild_chest_fixed_rewards";

    int Id = 0;
    int GuildChestId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int Quantity = 0;

    Columns Map()
    {
        return {{"id", Id}, {"guild_chest_id", GuildChestId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"quantity", Quantity}};
    }
};

/// The club chest (`ResourceId`) of one UTC day.
struct GuildChestCalendar : Table {
    static constexpr std::string_view kTable = "guild_chest_calendar";

    int Id = 0;
    int ResourceId = 0;
    std::string Date;

    Columns Map() { return {{"id", Id}, {"resource_id", ResourceId}, {"date", Date}}; }
};

/// A real-money product: type 1 is consumable, any other a subscription.
struct Purchasables : Table {
    static constexpr std::string_view kTable = "purchasables";

    int Id = 0;
    std::string Name;
    int Type = 0;
    std::string Identifier;
    int VipPoints = 0;
    int GiftingAllowed = 0;
    std::optional<std::string> Icon;
    int SaleOnly = 0;
    int LimitedStock = 0;
    int MaxPurchases = 0;

    /// The product identifier as the platform's store knows it.
    std::string BundleID() const
    {
        if (Identifier.starts_with("com.") || Identifier.starts_with("net."))
            return Identifier;
        return std::string(platform::kApplicationId) + "." + Identifier;
    }

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"type", Type}, {"identifier", Identifier},
                {"vip_points", VipPoints, kNullable}, {"gifting_allowed", GiftingAllowed}, {"icon", Icon},
                {"sale_only", SaleOnly}, {"limited_stock", LimitedStock}, {"max_purchases", MaxPurchases, kNullable}};
    }
};

/// One step of a product's purchases.
struct PurchasableSteps : Table {
    static constexpr std::string_view kTable = "purchasable_steps";

    int Id = 0;
    int PurchasableId = 0;
    int Purchase = 0;

    Columns Map() { return {{"id", Id}, {"purchasable_id", PurchasableId}, {"purchase", Purchase}}; }
};

/// What a step of a product grants.
struct PurchasableStepRewards : Table {
    static constexpr std::string_view kTable = "purchasable_step_rewards";

    int Id = 0;
    int StepId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int Quantity = 0;
    int VipBonus = 0;

    Columns Map()
    {
        return {{"id", Id}, {"step_id", StepId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"quantity", Quantity}, {"vip_bonus", VipBonus}};
    }
};

/// A cheaper store product that stands in for a purchasable during a sale.
struct PurchasableDiscounts : Table {
    static constexpr std::string_view kTable = "purchasable_discounts";

    int Id = 0;
    int PurchasableId = 0;
    int Reduction = 0;
    std::string Identifier;

    Columns Map()
    {
        return {{"id", Id}, {"purchasable_id", PurchasableId}, {"reduction", Reduction, kNullable},
                {"identifier", Identifier}};
    }
};

/// What a subscription grants each day.
struct PurchasableDailyRewards : Table {
    static constexpr std::string_view kTable = "purchasable_daily_rewards";

    int Id = 0;
    int PurchasableId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int Quantity = 0;
    int VipBonus = 0;

    Columns Map()
    {
        return {{"id", Id}, {"purchasable_id", PurchasableId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"quantity", Quantity}, {"vip_bonus", VipBonus}};
    }
};

/// A sale.
struct StoreSales : Table {
    static constexpr std::string_view kTable = "store_sales";

    int Id = 0;
    std::string Name;
    int Enabled = 0;
    std::optional<std::string> CardImage;
    std::optional<std::string> PanelImage;

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"enabled", Enabled}, {"card_image", CardImage},
                {"panel_image", PanelImage}};
    }
};

/// When a sale runs: from 10:00 UTC of `StartsAt` to 10:00 UTC of `EndsAt`.
struct StoreRulesets : Table {
    static constexpr std::string_view kTable = "store_rulesets";

    int Id = 0;
    int SaleId = 0;
    std::optional<std::string> StartsAt;
    std::optional<std::string> EndsAt;
    int Duration = 0;

    Columns Map()
    {
        return {{"id", Id}, {"sale_id", SaleId}, {"starts_at", StartsAt}, {"ends_at", EndsAt},
                {"duration", Duration, kNullable}};
    }
};

/// One condition of a ruleset.
struct StoreRules : Table {
    static constexpr std::string_view kTable = "store_rules";

    int Id = 0;
    int RulesetId = 0;
    int RuleTypeId = 0;
    std::optional<std::string> Param;
    int TierParam = 0;

    Columns Map()
    {
        return {{"id", Id}, {"ruleset_id", RulesetId}, {"rule_type_id", RuleTypeId}, {"param", Param},
                {"tier_param", TierParam, kNullable}};
    }
};

/// What a sale offers: a chest (item type 1) or a purchasable (2).
struct StoreItems : Table {
    static constexpr std::string_view kTable = "store_items";

    int Id = 0;
    int SaleId = 0;
    int ItemTypeId = 0;
    int ResourceId = 0;
    int MaxDaily = 0;
    int MaxSale = 0;
    int MaxLifetime = 0;
    int Reduction = 0;
    int DiscountId = 0;

    Columns Map()
    {
        return {{"id", Id}, {"sale_id", SaleId}, {"item_type_id", ItemTypeId}, {"resource_id", ResourceId},
                {"max_daily", MaxDaily, kNullable}, {"max_sale", MaxSale, kNullable},
                {"max_lifetime", MaxLifetime, kNullable}, {"reduction", Reduction, kNullable},
                {"discount_id", DiscountId, kNullable}};
    }
};

/// A store banner.
struct Banners : Table {
    static constexpr std::string_view kTable = "banners";

    int Id = 0;
    std::string Name;
    std::string Image;
    std::optional<std::string> StartsAt;
    std::optional<std::string> EndsAt;
    int BannerTypeId = 0;
    int ResourceId = 0;

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"image", Image}, {"starts_at", StartsAt}, {"ends_at", EndsAt},
                {"banner_type_id", BannerTypeId}, {"resource_id", ResourceId, kNullable}};
    }
};

/// A timed event, from 10:00 UTC of `Start` to 10:00 UTC of `End`.
struct Occasions : Table {
    static constexpr std::string_view kTable = "occasions";

    int Id = 0;
    std::string Name;
    std::string Start;
    std::string End;

    Columns Map() { return {{"id", Id}, {"name", Name}, {"start", Start}, {"end", End}}; }
};

/// A rule that an occasion changes while it runs.
struct OccasionFeatures : Table {
    static constexpr std::string_view kTable = "occasion_features";

    int Id = 0;
    int OccasionId = 0;
    int OccasionFeatureTypeId = 0;
    int Param = 0;

    Columns Map()
    {
        return {{"id", Id}, {"occasion_id", OccasionId}, {"occasion_feature_type_id", OccasionFeatureTypeId},
                {"param", Param, kNullable}};
    }
};

/// The currency of an occasion.
struct OccasionCurrencies : Table {
    static constexpr std::string_view kTable = "occasion_currencies";

    int Id = 0;
    int OccasionId = 0;
    std::string Name;

    Columns Map() { return {{"id", Id}, {"occasion_id", OccasionId}, {"name", Name}}; }
};

/// How much of an occasion's currency the server grants for one deed while the occasion runs. The deeds are those of
/// `LocalCurrency::TriggerType`, and 5 is a team battle won as its host.
struct OccasionEarnings : Table {
    static constexpr std::string_view kTable = "occasion_earnings";

    int Id = 0;
    int OccasionId = 0;
    int CurrencyId = 0;
    int TriggerTypeId = 0;
    int Amount = 0;

    Columns Map()
    {
        return {{"id", Id},
                {"occasion_id", OccasionId},
                {"currency_id", CurrencyId},
                {"trigger_type_id", TriggerTypeId},
                {"amount", Amount}};
    }
};

/// A counted reward of an occasion, with its daily and overall caps.
struct Trunks : Table {
    static constexpr std::string_view kTable = "trunks";

    int Id = 0;
    int OccasionId = 0;
    int TrunkTriggerTypeId = 0;
    int DailyMax = 0;
    int OccasionMax = 0;

    Columns Map()
    {
        return {{"id", Id}, {"occasion_id", OccasionId}, {"trunk_trigger_type_id", TrunkTriggerTypeId},
                {"daily_max", DailyMax, kNullable}, {"occasion_max", OccasionMax, kNullable}};
    }
};

/// A certain reward of a trunk.
struct TrunkFixedRewards : Table {
    static constexpr std::string_view kTable = "trunk_fixed_rewards";

    int Id = 0;
    int TrunkId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int Quantity = 0;

    Columns Map()
    {
        return {{"id", Id}, {"trunk_id", TrunkId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"quantity", Quantity}};
    }
};

/// A weighted reward of a trunk.
struct TrunkRewards : Table {
    static constexpr std::string_view kTable = "trunk_rewards";

    int Id = 0;
    int TrunkId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int Weight = 0;
    int Min = 0;
    int Max = 0;

    Columns Map()
    {
        return {{"id", Id}, {"trunk_id", TrunkId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"weight", Weight}, {"min", Min}, {"max", Max}};
    }
};

/// An achievement.
struct Achievements : Table {
    static constexpr std::string_view kTable = "achievements";

    int Id = 0;
    std::string Name;
    int Enabled = 0;
    std::string Description;

    Columns Map() { return {{"id", Id}, {"name", Name}, {"enabled", Enabled}, {"description", Description}}; }
};

/// The progress that completes one degree of an achievement.
struct AchievementDegrees : Table {
    static constexpr std::string_view kTable = "achievement_degrees";

    int Id = 0;
    int AchievementId = 0;
    int Quantity = 0;

    Columns Map() { return {{"id", Id}, {"achievement_id", AchievementId}, {"quantity", Quantity}}; }
};

/// What a degree of an achievement grants.
struct AchievementDegreeRewards : Table {
    static constexpr std::string_view kTable = "achievement_degree_rewards";

    int Id = 0;
    int AchievementDegreeId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int TierId = 0;
    int Quantity = 0;

    Columns Map()
    {
        return {{"id", Id}, {"achievement_degree_id", AchievementDegreeId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"tier_id", TierId, kNullable}, {"quantity", Quantity}};
    }
};

/// A quest; its type says what `ResourceId` and `Params` mean.
struct Quests : Table {
    static constexpr std::string_view kTable = "quests";

    int Id = 0;
    std::string Name;
    int QuestTypeId = 0;
    int QuestAllocationTypeId = 0;
    int ResourceId = 0;
    std::optional<std::string> Params;
    int Quantity = 0;
    int Enabled = 0;
    int Min = 0;

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"quest_type_id", QuestTypeId},
                {"quest_allocation_type_id", QuestAllocationTypeId}, {"resource_id", ResourceId, kNullable},
                {"params", Params}, {"quantity", Quantity}, {"enabled", Enabled}, {"min", Min}};
    }
};

/// What a quest grants.
struct QuestRewards : Table {
    static constexpr std::string_view kTable = "quest_rewards";

    int Id = 0;
    int QuestId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int TierId = 0;
    int Quantity = 0;

    Columns Map()
    {
        return {{"id", Id}, {"quest_id", QuestId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"tier_id", TierId, kNullable}, {"quantity", Quantity}};
    }
};

/// The login calendar of the month that begins on `StartDate`.
struct LoginIncentives : Table {
    static constexpr std::string_view kTable = "login_incentives";

    int Id = 0;
    std::string Name;
    std::string StartDate;

    Columns Map() { return {{"id", Id}, {"name", Name}, {"start_date", StartDate}}; }
};

/// One day of a login calendar.
struct LoginIncentiveRewards : Table {
    static constexpr std::string_view kTable = "login_incentive_rewards";

    int Id = 0;
    int LoginIncentiveId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int Quantity = 0;

    Columns Map()
    {
        return {{"id", Id}, {"login_incentive_id", LoginIncentiveId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"quantity", Quantity, kNullable}};
    }
};

/// A reward bag on the zone map.
struct Bags : Table {
    static constexpr std::string_view kTable = "bags";

    int Id = 0;
    std::string Name;
    int Tier = 0;

    Columns Map() { return {{"id", Id}, {"name", Name}, {"tier", Tier}}; }
};

/// Something that a bag may hold.
struct BagRewards : Table {
    static constexpr std::string_view kTable = "bag_rewards";

    int Id = 0;
    int BagId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;

    Columns Map()
    {
        return {{"id", Id}, {"bag_id", BagId}, {"reward_type_id", RewardTypeId}, {"resource_id", ResourceId, kNullable},
                {"resource_tier_id", ResourceTierId, kNullable}};
    }
};

/// A tier of the club ladder.
struct Tiers : Table {
    static constexpr std::string_view kTable = "tiers";

    int Id = 0;
    int DivisionId = 0;
    int Hierarchy = 0;

    Columns Map() { return {{"id", Id}, {"division_id", DivisionId}, {"hierarchy", Hierarchy}}; }
};

/// What a ladder tier grants at the end of a season.
struct TierRewards : Table {
    static constexpr std::string_view kTable = "tier_rewards";

    int Id = 0;
    int TierId = 0;
    int RewardTypeId = 0;
    int ResourceId = 0;
    int ResourceTierId = 0;
    int Quantity = 0;

    Columns Map()
    {
        return {{"id", Id}, {"tier_id", TierId}, {"reward_type_id", RewardTypeId},
                {"resource_id", ResourceId, kNullable}, {"resource_tier_id", ResourceTierId, kNullable},
                {"quantity", Quantity}};
    }
};

/// `Quantity` battle tickets a day at one price, from an account VIP level on.
struct TicketRolls : Table {
    static constexpr std::string_view kTable = "ticket_rolls";

    int Id = 0;
    std::string Name;
    int Cost = 0;
    int Quantity = 0;
    int VipLevel = 0;
    int Enabled = 0;

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"cost", Cost}, {"quantity", Quantity}, {"vip_level", VipLevel},
                {"enabled", Enabled}};
    }
};

/// A timed boost. Fairy tier 1 comes from ordinary fairies, tier 2 from ad fairies and chests.
struct Powerups : Table {
    static constexpr std::string_view kTable = "powerups";

    int Id = 0;
    std::string Name;
    int Enabled = 0;
    int Price = 0;
    float Duration = 0;
    std::optional<std::string> Params;
    int PowerupTypeId = 0;
    int VipLevel = 0;
    float FairyWeight = 0;
    int FairyTier = 0;
    int Premium = 0;
    int Purchasable = 0;

    Columns Map()
    {
        return {{"id", Id}, {"name", Name}, {"enabled", Enabled}, {"price", Price}, {"duration", Duration},
                {"params", Params}, {"powerup_type_id", PowerupTypeId}, {"vip_level", VipLevel},
                {"fairy_weight", FairyWeight, kNullable}, {"fairy_tier", FairyTier, kNullable}, {"premium", Premium},
                {"purchasable", Purchasable}};
    }
};

/// An account icon; a special one is never a default.
struct Icons : Table {
    static constexpr std::string_view kTable = "icons";

    int Id = 0;
    std::string Name;
    int Special = 0;
    int Enabled = 0;

    Columns Map() { return {{"id", Id}, {"name", Name}, {"special", Special}, {"enabled", Enabled}}; }
};

/// The tuning constants. Only the first row is read.
struct GameConstants : Table {
    static constexpr std::string_view kTable = "game_constants";

    int Id = 0;
    float HeroBaseCost = 0;
    float HeroDodge = 0;
    float HeroDodgeCap = 0;
    float HeroLevelCost = 0;
    float HeroTenacity = 0;
    float HeroTenacityCap = 0;
    float MonsterAttack = 0;
    float MonsterGold = 0;
    float MonsterHealth = 0;
    float MaxRound = 0;
    float MaxMp = 0;

    Columns Map()
    {
        return {{"id", Id}, {"hero_base_cost", HeroBaseCost}, {"hero_dodge", HeroDodge},
                {"hero_dodge_cap", HeroDodgeCap}, {"hero_level_cost", HeroLevelCost}, {"hero_tenacity", HeroTenacity},
                {"hero_tenacity_cap", HeroTenacityCap}, {"monster_attack", MonsterAttack},
                {"monster_gold", MonsterGold}, {"monster_health", MonsterHealth}, {"max_round", MaxRound},
                {"max_mp", MaxMp}};
    }
};

/// A text of the locale database.
struct LocaleStrings : Table {
    static constexpr std::string_view kTable = "strings";

    int Id = 0;
    std::string Name;
    std::string String;

    Columns Map() { return {{"id", Id}, {"tag", Name}, {"string", String}}; }
};

/// A resource path of the locale database.
struct LocaleResources : Table {
    static constexpr std::string_view kTable = "resources";

    int Id = 0;
    std::string Name;
    std::string Path;

    Columns Map() { return {{"id", Id}, {"tag", Name}, {"path", Path}}; }
};

// clang-format on

/// Every table of the design database.
using DesignTables =
    std::tuple<Heroes, Items, ItemStat, Gearsets, GearsetItem, StarLevels, Relics, RelicStat, Bosses, Grunts, Stages,
               Packs, PackGrunt, StageRoundBoss, BossVipBonuses, Crates, CrateRewards, CrateFixedRewards,
               MultiplayerBossSchedule, Chests, ChestRewards, BulkChests, BulkChestRewards, GuildChests,
               GuildChestRewards, GuildChestFixedRewards, GuildChestCalendar, Purchasables, PurchasableSteps,
               PurchasableStepRewards, PurchasableDiscounts, PurchasableDailyRewards, StoreSales, StoreRulesets,
               StoreRules, StoreItems, Banners, Occasions, OccasionFeatures, OccasionCurrencies, OccasionEarnings,
               Trunks, TrunkFixedRewards, TrunkRewards, Achievements, AchievementDegrees, AchievementDegreeRewards,
               Quests, QuestRewards, LoginIncentives, LoginIncentiveRewards, Bags, BagRewards, Tiers, TierRewards,
               TicketRolls, Powerups, Icons, GameConstants>;

} // namespace SQL
