#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

/**
    Small readers of the catalogue's JSON elements, shared by the catalogue
    records and documents. Pure functions, any thread.
*/

/** The tokens between delimiters. Empty tokens are dropped (leading, trailing
    and doubled delimiters add nothing) and nothing is trimmed: a space after
    a delimiter stays at the front of the next token. */
std::vector<std::string> splitString (const std::string& text, char delimiter);

/** The string under key; "" when value is not an object, lacks the key or
    holds null there.
    @throws nlohmann::json::type_error (302) when the value is not a string */
std::string getJsonString (const nlohmann::json& value, const std::string& key);

/** The number under key as an int; 0 when value is not an object, lacks the
    key or holds null there. An integer keeps its low 32 bits, a floating
    value is truncated toward zero (and held to the int range), true and
    false give 1 and 0.
    @throws nlohmann::json::type_error (302) for a string, array or object */
int getJsonInt (const nlohmann::json& value, const std::string& key);

/** The boolean under key; false when value is not an object, lacks the key or
    holds null there.
    @throws nlohmann::json::type_error (302) for anything but a boolean */
bool getJsonBool (const nlohmann::json& value, const std::string& key);

/** The whole text parsed as one JSON value, at most maximumJsonDepth deep.
    @throws nlohmann::json::parse_error for anything else, the empty text
            and deeper text included */
nlohmann::json parseJsonText (const std::string& text);

/** True when a file name from the catalogue can be used as a file name inside
    the asset store: it holds no '/', '\\', ".." or NUL, is not ".", and has
    at most 249 bytes (its hidden download file, "." + name + ".part", must
    fit the file system's 255). The empty name is allowed (it names no
    file). */
bool isSafeAssetFileName (const std::string& name);
