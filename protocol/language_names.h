/*
 * Holds a fixed table of language names and a membership test over it. The table is a compile-time
 * constant and the test compares a candidate with its entries in order, so accepting another name
 * takes only a new entry and a larger array size. There is no shared mutable state and no setup
 * call is needed before use.
 */
#pragma once
// The 43 English language names the game reports as the device language, in the engine's order.
#include <array>
#include <string_view>

namespace ss::protocol {

// The array size and the list must change together. More than 43 names would not compile, but
// fewer would leave empty views at the end, and IsLanguageName would then accept an empty string.
// Positions count from 0, so Afrikaans is 0, Chinese 6, English 10 and Unknown 42; inserting a
// name in the middle shifts every later position. The entries are views of string literals, which
// last for the whole program, so they can be kept without copying.
inline constexpr std::array<std::string_view, 43> kLanguageNames = {"Afrikaans",
                                                                    "Arabic",
                                                                    "Basque",
                                                                    "Belarusian",
                                                                    "Bulgarian",
                                                                    "Catalan",
                                                                    "Chinese",
                                                                    "Czech",
                                                                    "Danish",
                                                                    "Dutch",
                                                                    "English",
                                                                    "Estonian",
                                                                    "Faroese",
                                                                    "Finnish",
                                                                    "French",
                                                                    "German",
                                                                    "Greek",
                                                                    "Hebrew",
                                                                    "Hungarian",
                                                                    "Icelandic",
                                                                    "Indonesian",
                                                                    "Italian",
                                                                    "Japanese",
                                                                    "Korean",
                                                                    "Latvian",
                                                                    "Lithuanian",
                                                                    "Norwegian",
                                                                    "Polish",
                                                                    "Portuguese",
                                                                    "Romanian",
                                                                    "Russian",
                                                                    "SerboCroatian",
                                                                    "Slovak",
                                                                    "Slovenian",
                                                                    "Spanish",
                                                                    "Swedish",
                                                                    "Thai",
                                                                    "Turkish",
                                                                    "Ukrainian",
                                                                    "Vietnamese",
                                                                    "ChineseSimplified",
                                                                    "ChineseTraditional",
                                                                    "Unknown"};

// The match is exact, including case and white space: "English" passes, while "english", "English
// " and the empty string do not. "Unknown" is an entry and therefore passes too, so a true result
// does not mean that a real language was named.
inline bool IsLanguageName(std::string_view name) {
    // A plain scan needs no sorted table, which matters because the two longer Chinese names come
    // after Vietnamese and would break a binary search.
    for (std::string_view n : kLanguageNames)
        if (n == name) return true;
    return false;
}

}  // namespace ss::protocol
