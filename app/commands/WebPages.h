#pragma once

/** The pages of the maker's web site that the application opens in the
    browser. */
namespace webPages
{
inline constexpr const char* site = "https://www.velmora.example/";
inline constexpr const char* passwordReset = "https://www.velmora.example/password-reset";
inline constexpr const char* download = "https://www.velmora.example/download";
} // namespace webPages
