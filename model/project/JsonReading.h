#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

/** The deepest nesting of arrays and objects that a document read from a
    file or from the web service may have: a value may sit inside at most
    this many of them. A project nests eight levels, a
    catalogue text four; anything far deeper is not one of ours, and would
    only cost stack in the recursive copies and dumps of the JSON library. */
constexpr int maximumJsonDepth = 32;

/** Parses one whole JSON value, refusing text nested deeper than
    maximumJsonDepth before it is parsed (nothing deep is ever built), in
    time that grows with the text's length alone.
    Every text that comes from outside the program goes through here.
    @throws nlohmann::json::parse_error for text that is not one JSON value,
            the empty text included, and for text nested too deeply */
nlohmann::json parseJsonWithDepthLimit (const std::string& text);

/** Member key of a JSON object, or null when the object lacks it or is null
    itself, without copying anything. Readers of project files use it so that
    a missing key reads as null, as keyed access on a non-const value does.
    @throws nlohmann::json::type_error for a value that is neither an object
            nor null */
const nlohmann::json& jsonMember (const nlohmann::json& object, const char* key);

/** A JSON number or boolean as int, converted as the JSON library converts:
    a boolean gives 0 or 1, a float is truncated toward zero.
    @throws nlohmann::json::type_error (302) for any other JSON type
    @throws std::out_of_range for a number outside the int range (an integer
            is never cut to its low bits, a float never converted where the
            conversion would be undefined) */
int jsonToInt (const nlohmann::json& value);

/** The same for a 64-bit integer (timestamps in milliseconds). */
int64_t jsonToInt64 (const nlohmann::json& value);
