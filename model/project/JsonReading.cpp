#include "JsonReading.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace
{
const nlohmann::json nullValue;

template <typename Integer>
Integer toInteger (const nlohmann::json& value)
{
    if (value.is_number_float())
    {
        const auto number = value.get<double>();

        // The bounds of a two's-complement type are -2^n and 2^n exactly, so
        // both are representable as doubles.
        const auto lowest = static_cast<double> (std::numeric_limits<Integer>::min());
        const auto beyond = -lowest;

        if (! (number > lowest - 1.0 && number < beyond))
            throw std::out_of_range ("number out of range: " + value.dump());
    }
    else if (value.is_number_unsigned())
    {
        if (value.get<uint64_t>() > static_cast<uint64_t> (std::numeric_limits<Integer>::max()))
            throw std::out_of_range ("number out of range: " + value.dump());
    }
    else if constexpr (sizeof (Integer) < sizeof (int64_t))
    {
        if (value.is_number_integer())
        {
            const auto number = value.get<int64_t>();

            if (number < std::numeric_limits<Integer>::min() || number > std::numeric_limits<Integer>::max())
                throw std::out_of_range ("number out of range: " + value.dump());
        }
    }

    return value.get<Integer>();
}
} // namespace

nlohmann::json parseJsonWithDepthLimit (const std::string& text)
{
    // The nesting is measured before anything is built, in one pass over the
    // brackets outside strings, so a text of fifty thousand brackets stops at
    // the thirty-third. (The parser's own callback would do it as it goes,
    // but with a callback it searches the whole enclosing array or object
    // each time an object ends: a list of many objects would take time that
    // grows with its square.) A text that is not JSON may be measured
    // wrongly here; the parser refuses it all the same.
    int depth = 0;
    bool inString = false;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maximumJsonDepth)
                throw nlohmann::json::parse_error::create (101, i + 1, "JSON nested deeper than " + std::to_string (maximumJsonDepth) + " levels", nullptr);
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return nlohmann::json::parse (text);
}

const nlohmann::json& jsonMember (const nlohmann::json& object, const char* key)
{
    if (object.is_null())
        return nullValue;

    if (! object.is_object())
        return object.at (key); // throws the library's type error for this type

    const auto found = object.find (key);
    return found != object.end() ? *found : nullValue;
}

int jsonToInt (const nlohmann::json& value)
{
    return toInteger<int> (value);
}

int64_t jsonToInt64 (const nlohmann::json& value)
{
    // long long rather than int64_t: the library's conversion to its own
    // integer type refuses booleans, the generic one accepts them.
    return static_cast<int64_t> (toInteger<long long> (value));
}
