#pragma once

#include <string>

/// Turns an amount of any size (health, damage, gold) into the short text that the screens show: "7.5", "312", "1.50k".
class Numeric {
public:
    static std::string Format(double value);

    /// The form of floating damage figures: no decimal below 1000.
    static std::string FormatDamage(double value);
};
