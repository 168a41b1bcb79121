#include "battle/units/UnitData.h"

namespace {

template <class Row, class Key, class Value>
const Row* FindRow(const std::vector<Row>& rows, Key Row::*key, const Value& value)
{
    const auto found = std::ranges::find(rows, value, key);
    return found == rows.end() ? nullptr : &*found;
}

template <class Row>
const Row* RowAt(const std::vector<Row>& rows, int index)
{
    return index >= 0 && index < std::ssize(rows) ? &rows[index] : nullptr;
}

} // namespace

REGISTER_COMPONENT(UnitData);

void ReadField(const FieldValue& value, AbilityTargets& field)
{
    // In bit order; the higher values lie beyond what ParseEnum knows.
    static constexpr std::array<std::string_view, 16> kNames{"Front",
                                                             "Right",
                                                             "Back",
                                                             "Left",
                                                             "Enemy",
                                                             "Self",
                                                             "Team",
                                                             "HeroLeastHealth",
                                                             "HeroMostHealth",
                                                             "HeroRandom",
                                                             "PlayerDead",
                                                             "OutsideToCenter",
                                                             "CenterToOutside",
                                                             "AdjacentTargets",
                                                             "UseSpawnPoint",
                                                             "AdjacentDead"};

    field = AbilityTargets::None;
    if (value.Text().empty())
        return;
    for (const std::string& word : Split(value.Text(), '|')) {
        const auto* name = std::ranges::find(kNames, Trim(word));
        if (name == kNames.end())
            value.Fail("names of targets");
        field = field | static_cast<AbilityTargets>(1 << (name - kNames.begin()));
    }
}

void AbilityRow::Bind(Fields& f)
{
    f("name", m_Name);
    f("stars", m_Flags);
    f.Setter<int>("fromStar", [this](int star) { m_Flags = static_cast<AbilityFlags>(~0u << ((star - 1) & 31)); });
    f("cooldown", m_Cooldown);
    f("shot", m_ShotName);
    f("trigger", m_Trigger);
    f("triggerParm", m_TriggerParm);
    f("secondary", m_SecondaryTrigger);
    f("secondaryParm", m_SecondaryTriggerParm);
    f("targets", m_Targets);
    f("effectName", m_EffectName);
    f("effect", m_EffectId);
    f("single", m_SingleInstance);
    f("traitCondition", mTraitCondition);
    f("traits", mTraits);
}

int AbilityRow::Id() const
{
    return !m_Name.empty() && m_Name[0] >= '0' && m_Name[0] <= '9' ? m_Name[0] - '0' : -1;
}

std::string AbilityRow::UIName() const
{
    return m_Name.size() >= 2 && m_Name[1] == ',' ? m_Name.substr(2) : m_Name;
}

bool AbilityRow::HasStarLevel(int starLevel) const
{
    return (ToUnderlying(m_Flags) >> ((starLevel - 1) & 31) & 1) != 0;
}

void EffectRow::Bind(Fields& f)
{
    f("id", m_Id);
    f("name", m_Name);
    f("kind", m_EffectType);
    f("stat", m_EffectStat);
    f("polarity", m_Type);
    f("duration", m_Duration);
    f("procTime", m_ProcTime);
    f("damage", m_Damage);
    f("damageType", m_DamageType);
    f("color", m_Color);
    f("particle", m_Particle);
    f("endParticle", m_EndParticle);
    f("next", m_NextEffect);
    f("params", m_Params);
    f("attackControl", m_EnemyWebControl);
    f("heroDamStat", m_HeroDamStat);
    f.Setter<EffectStat>("of", [this](EffectStat stat) { m_HeroDamStat = ToUnderlying(stat) - 1; });
}

void ShotRow::Bind(Fields& f)
{
    f("name", m_Name);
    f("prefab", m_Prefab);
    f("anim", m_AnimName);
    f("lifeTime", m_LifeTime);
    f("triggerTime", m_TriggerTime);
    f("velocity", m_Velocity);
    f("accel", m_Accel);
    f("rotVelocity", m_RotVelocity);
    f("gravity", m_Gravity);
    f("triggerAbility", m_TriggerAbility);
    f("pattern", m_PatternText);
    f("patStartVel", m_PatStartVel);
    f("patMidVel", m_PatMidVel);
    f("patRepeat", m_PatRepeat);
    f("interact", m_Interact);
    f("interactionLength", m_InteractionLength);
    f("interactAbility", m_InteractAbility);
    f("deathParticle", m_DeathParticle);
}

std::vector<Vec2> ShotRow::Pattern() const
{
    const std::vector<std::string> numbers = Split(m_PatternText, ',');
    std::vector<Vec2> points;
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        const auto x = ParseNumber<float>(numbers[i]);
        const auto y = ParseNumber<float>(numbers[i + 1]);
        if (!x || !y)
            break;
        points.emplace_back(*x, *y);
    }
    return points;
}

void UnitData::Bind(Fields& f)
{
    f("simpleIndicators", m_EnemyUseSimpleIndicators);
    f("portraitScale", m_PortraitScaleModifier);
    f("portraitX", m_PortraitXOffset);
    f("portraitY", m_PortraitYOffset);
    f("abilityParticle", m_Ability1UIParticle);
    f("traits", m_Traits);
    f("Ability", m_Abilities);
    f("Effect", m_Effects);
    f("Shot", m_Shots);
}

const AbilityRow* UnitData::GetAbility(int index) const
{
    return RowAt(m_Abilities, index);
}

const EffectRow* UnitData::GetEffect(int index) const
{
    return RowAt(m_Effects, index);
}

const EffectRow* UnitData::GetEffect(std::string_view name) const
{
    return FindRow(m_Effects, &EffectRow::m_Name, name);
}

const EffectRow* UnitData::GetEffectWithId(int id) const
{
    return FindRow(m_Effects, &EffectRow::m_Id, id);
}

const ShotRow* UnitData::GetShot(std::string_view name) const
{
    return FindRow(m_Shots, &ShotRow::m_Name, name);
}

int UnitData::GetAbilityIndexWithId(int id) const
{
    const auto found = std::ranges::find(m_Abilities, id, &AbilityRow::Id);
    return id < 0 || found == m_Abilities.end() ? -1 : static_cast<int>(found - m_Abilities.begin());
}

std::span<const AbilityRow> UnitData::GetAbilityChildren(int index) const
{
    if (!GetAbility(index))
        return {};
    const auto first = m_Abilities.begin() + index + 1;
    return {first, std::find_if(first, m_Abilities.end(), [](const auto& row) { return !row.m_Name.empty(); })};
}

std::optional<std::span<const AbilityRow>> UnitData::GetAbilityChildrenWithId(int id) const
{
    const int index = GetAbilityIndexWithId(id);
    return index < 0 ? std::nullopt : std::optional(GetAbilityChildren(index));
}
