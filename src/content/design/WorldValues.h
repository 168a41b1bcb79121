#pragma once

#include "content/design/Values.h"

/// The battle scenes that each zone goes through, as authored on the component.
class WorldValues : public Values {
public:
    struct Stage {
        std::string m_WorldName;

        void Bind(Fields& f);
    };

    struct Zone {
        std::vector<Stage> m_Stages;

        void Bind(Fields& f);
    };

    static inline Ref<WorldValues> self;

    std::vector<Zone> m_Zones;
    std::vector<Zone> m_MPZones;

    void Init() override { self = this; }
    void Bind(Fields& f) override;
};
