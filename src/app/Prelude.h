#pragma once

// The engine's vocabulary, which all of the game speaks.

#include "engine/assets/Asset.h"
#include "engine/core/DateTime.h"
#include "engine/core/Enum.h"
#include "engine/core/Event.h"
#include "engine/core/Format.h"
#include "engine/core/JsonFwd.h"
#include "engine/core/Lazy.h"
#include "engine/core/Math.h"
#include "engine/core/OrderedMap.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Strings.h"
#include "engine/core/Time.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"

using namespace engine; // the game's code speaks the engine's names unqualified
