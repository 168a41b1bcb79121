#pragma once

#include "engine/core/Json.h"

// The library's own macros serve only its unordered JSON type, and this one needs the members in the same way.
#define STORE_MEMBERS(Type, ...)                                                                                       \
    static void to_json(Json& nlohmann_json_j, const Type& nlohmann_json_t)                                            \
    {                                                                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                                       \
    }                                                                                                                  \
    static void from_json(const Json& nlohmann_json_j, Type& nlohmann_json_t)                                          \
    {                                                                                                                  \
        const Type nlohmann_json_default_obj;                                                                          \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__))                        \
    }
