/*
 * Turns parsed catalogue elements into plain C++ values for the records and documents. The getters
 * share findMember, which treats a non-object, an absent key and a null alike, so each getter has
 * one place to give its default and leaves a wrong type to the library's exception. Splitting and
 * the file-name check work on bytes alone and keep no state.
 */
#include "CatalogueJson.h"

#include "model/project/JsonReading.h"

#include <cmath>
#include <limits>

std::vector<std::string> splitString (const std::string& text, char delimiter)
{
    std::vector<std::string> tokens;
    std::string current;

    for (const auto c : text)
    {
        if (c == delimiter)
        {
            // With ';' the text "a;;b; c" gives "a", "b" and " c": the second delimiter finds
            // current empty and adds nothing.
            if (! current.empty())
                tokens.push_back (std::move (current));

            // A moved-from string has an unspecified value, so it is emptied before the next token
            // is collected.
            current.clear();
        }
        else
        {
            current += c;
        }
    }

    if (! current.empty())
        tokens.push_back (std::move (current));

    return tokens;
}

namespace
{
// The result points into value, so it is good only while value lives unchanged.
const nlohmann::json* findMember (const nlohmann::json& value, const std::string& key)
{
    if (! value.is_object())
        return nullptr;

    const auto found = value.find (key);

    if (found == value.end() || found->is_null())
        return nullptr;

    return &*found;
}
} // namespace

std::string getJsonString (const nlohmann::json& value, const std::string& key)
{
    const auto* member = findMember (value, key);
    return member != nullptr ? member->get<std::string>() : std::string();
}

int getJsonInt (const nlohmann::json& value, const std::string& key)
{
    const auto* member = findMember (value, key);

    if (member == nullptr)
        return 0;

    // A float outside the int range would make the library's conversion
    // undefined behaviour; the catalogue is untrusted, so hold it to the range.
    if (member->is_number_float())
    {
        const auto number = std::trunc (member->get<double>());
        constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
        constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());

        // NaN passes through std::max and std::min unchanged, because every comparison with it is
        // false, so it has to be caught before the cast.
        if (std::isnan (number))
            return 0;

        // 3e9 becomes 2147483647, and -2.7, already truncated, becomes -2.
        return static_cast<int> (std::min (std::max (number, lowest), highest));
    }

    return member->get<int>();
}

bool getJsonBool (const nlohmann::json& value, const std::string& key)
{
    const auto* member = findMember (value, key);
    return member != nullptr && member->get<bool>();
}

nlohmann::json parseJsonText (const std::string& text)
{
    return parseJsonWithDepthLimit (text);
}

bool isSafeAssetFileName (const std::string& name)
{
    // A file arrives as "." + name + ".part" first, and file systems hold
    // names of at most 255 bytes: a longer name could never be stored.
    constexpr size_t longestName = 255 - 6;

    // The ".." test looks anywhere in the name, so "a..b" is refused as well.
    return name.find ('/') == std::string::npos
        && name.find ('\\') == std::string::npos
        && name.find ("..") == std::string::npos
        && name.find ('\0') == std::string::npos
        && name != "."
        && name.size() <= longestName;
}
