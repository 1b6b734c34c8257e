#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

/** Member key of a JSON object, or null when the object lacks it or is null
    itself, without copying anything. Readers of project files use it so that
    a missing key reads as null, as keyed access on a non-const value does.
    @throws nlohmann::json::type_error for a value that is neither an object
            nor null */
const nlohmann::json& jsonMember (const nlohmann::json& object, const char* key);

/** A JSON number or boolean as int, converted as the JSON library converts:
    a boolean gives 0 or 1, a float is truncated toward zero, an integer
    keeps its low 32 bits.
    @throws nlohmann::json::type_error (302) for any other JSON type
    @throws std::out_of_range for a float outside the int range, where the
            conversion would be undefined */
int jsonToInt (const nlohmann::json& value);

/** The same for a 64-bit integer (timestamps in milliseconds). */
int64_t jsonToInt64 (const nlohmann::json& value);
