#pragma once

/// News of an ally's hero, shown on the battle screen.
enum class kNetHeroMsg { SkillReady, SkillUsed, HealthLow, HealthSafe, Dead };
