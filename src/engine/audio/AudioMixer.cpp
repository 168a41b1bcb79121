/*
 * Turns named parameters into the gains that sounds are played with. Bind ties the authored
 * parameters, groups and snapshots to fields; SetFloat and TransitionTo then change only overrides
 * and blend end points. Nothing is updated per frame: GetFloat works out the value from the clock
 * when asked, and LevelsOf and GetEqualiser build on it.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Reversed.h"
#include "engine/core/Time.h"
#include "engine/scene/Fields.h"

#include <algorithm>

namespace engine {
namespace {

auto* Named(auto& list, std::string_view name)
{
    const auto found = std::ranges::find_if(list, [name](const auto& entry) { return entry.name == name; });
    return found == list.end() ? nullptr : &*found;
}

} // namespace

REGISTER_ASSET(AudioMixer);

void AudioMixer::Value::Bind(Fields& f)
{
    f("name", name);
    f("value", value);
}

void AudioMixer::Group::Bind(Fields& f)
{
    f("name", name);
    f("parent", parent);
    f("volume", volume);
    f("treble", treble);
}

void AudioMixer::SnapshotValues::Bind(Fields& f)
{
    f("name", name);
    f("set", values);
}

void AudioMixer::Bind(Fields& f)
{
    f("parameter", mParameters);
    f("group", mGroups);
    f("snapshot", mSnapshots);
    f("presence", mPresence);
    f("brilliance", mBrilliance);
}

bool AudioMixer::SetFloat(std::string_view name, float value)
{
    Parameter* parameter = Named(mParameters, name);
    if (parameter)
        parameter->override = value;
    return parameter != nullptr;
}

bool AudioMixer::ClearFloat(std::string_view name)
{
    // The blend goes on underneath an override, so clearing it returns to wherever the blend is by
    // now.
    Parameter* parameter = Named(mParameters, name);
    if (parameter)
        parameter->override.reset();
    return parameter != nullptr;
}

std::optional<float> AudioMixer::GetFloat(std::string_view name) const
{
    const Parameter* parameter = Named(mParameters, name);
    if (!parameter)
        return std::nullopt;
    return parameter->override.value_or(Blended(*parameter));
}

bool AudioMixer::TransitionTo(std::string_view snapshot, float seconds)
{
    const SnapshotValues* target = Named(mSnapshots, snapshot);
    if (!target)
        return false;
    for (Parameter& parameter : mParameters) {
        const Value* wanted = Named(target->values, parameter.name);
        // Must run before blendTo and the blend times below change, as it samples the old blend:
        // interrupted halfway from 0 to -20, the new one starts at -10. A parameter that the
        // snapshot does not list goes back to its authored value.
        parameter.blendFrom = Blended(parameter);
        parameter.blendTo = wanted ? wanted->value : parameter.value;
    }
    mSnapshot = snapshot;
    mBlendStart = Time::Real();
    mBlendSeconds = seconds;
    return true;
}

float AudioMixer::Blended(const Parameter& parameter) const
{
    // With no duration the part is 1, which gives the target at once, or the authored value before
    // any transition. Half a second into a two-second blend from 0 to -20, the part is 0.25 and
    // the value -5.
    const float part = mBlendSeconds > 0 ? static_cast<float>(Time::Real() - mBlendStart) / mBlendSeconds : 1;
    return Lerp(parameter.blendFrom.value_or(parameter.value), parameter.blendTo.value_or(parameter.value), part);
}

float AudioMixer::GainOf(std::string_view parameter) const
{
    // An unknown parameter counts as 0 decibels, a gain of 1. -20 gives 0.1, while -80 and below
    // give exactly 0.
    const float decibels = GetFloat(parameter).value_or(0);
    return decibels <= kSilence ? 0 : std::pow(10.0f, decibels / 20);
}

AudioMixer::Levels AudioMixer::LevelsOf(std::string_view group) const
{
    // Parents come before their children, so one backward pass climbs the tree and cannot loop.
    Levels levels;
    for (const auto& entry : Reversed(mGroups)) {
        if (entry.name != group)
            continue;
        // Gains multiply up the tree: a group at -20 decibels under a parent at -20 passes 0.1 *
        // 0.1 = 0.01. An unknown group matches no entry and leaves both levels at 1.
        levels.gain *= GainOf(entry.volume);
        levels.treble *= GainOf(entry.treble);
        group = entry.parent;
    }
    return levels;
}

AudioMixer::Equaliser AudioMixer::GetEqualiser() const
{
    return {GetFloat(mPresence).value_or(1), GetFloat(mBrilliance).value_or(1)};
}

} // namespace engine
