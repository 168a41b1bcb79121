#pragma once

#include "app/Prelude.h"

/// Marks a point of an enemy at which weakness indicators appear: how often, and for how long.
class Indicator : public Component {
public:
    float m_SpawnRate = 0;
    float m_LifeSpan = 0;

    void Bind(Fields& f) override;
};

/// Marks a point as a boulder's.
class BoulderIndicator : public Indicator {};
