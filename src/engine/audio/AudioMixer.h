#pragma once

#include "engine/assets/Asset.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A tree of groups whose levels are named parameters. A parameter has the value of its override if it has one, else
/// that of the snapshot being blended to, else its authored one.
class AudioMixer : public Asset {
public:
    /// A group's level from which on it is silent, in decibels.
    static constexpr float kSilence = -80;

    /// Linear gains, each 1 when it changes nothing.
    struct Levels {
        float gain = 1;
        float treble = 1;
    };
    struct Equaliser {
        float presence = 1;
        float brilliance = 1;
        bool operator==(const Equaliser&) const = default;
    };

    void Bind(Fields& f) override;

    /// These fail for a parameter that the mixer does not have.
    bool SetFloat(std::string_view name, float value);
    bool ClearFloat(std::string_view name);
    std::optional<float> GetFloat(std::string_view name) const;

    /// Blends from the present values in real time. False, with no change, when there is no such snapshot.
    bool TransitionTo(std::string_view snapshot, float seconds);
    const std::string& Snapshot() const { return mSnapshot; }

    /// What a sound in the group passes through on its way up the tree.
    Levels LevelsOf(std::string_view group) const;
    Equaliser GetEqualiser() const;

private:
    struct Value {
        std::string name;
        float value = 0;
        void Bind(Fields& f);
    };
    struct Parameter : Value {
        std::optional<float> override;
        std::optional<float> blendFrom;
        std::optional<float> blendTo;
    };
    struct Group {
        std::string name;
        /// A group that was listed earlier.
        std::string parent;
        /// The parameters that set the level, and the level of the high frequencies, in decibels.
        std::string volume;
        std::string treble;
        void Bind(Fields& f);
    };
    struct SnapshotValues {
        std::string name;
        std::vector<Value> values;
        void Bind(Fields& f);
    };

    float Blended(const Parameter& parameter) const;
    float GainOf(std::string_view parameter) const;

    std::vector<Parameter> mParameters;
    std::vector<Group> mGroups;
    std::vector<SnapshotValues> mSnapshots;
    /// The parameters that set the two upper bands of the equaliser, as linear gains.
    std::string mPresence;
    std::string mBrilliance;

    std::string mSnapshot;
    double mBlendStart = 0;
    float mBlendSeconds = 0;
};

} // namespace engine
