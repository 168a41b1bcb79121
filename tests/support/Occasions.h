#pragma once

#include "backend/Design.h"
#include "engine/assets/Resources.h"
#include "tools/common/TempFolder.h"

namespace occasions {

/// Noon of the second day of an occasion of the game's design, when its sales and gachas run.
inline DateTime During(int occasionId)
{
    const tools::TempFolder folder;
    backend::Design design(Resources::ContentFolder() / "server", folder.Path() / "design.sqlite");
    const auto occasion = design.Find<SQL::Occasions>(occasionId);
    return DateTime::ParseDate(occasion.value().Start).value().AddDays(1).AddHours(12);
}

} // namespace occasions
