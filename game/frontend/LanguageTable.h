#pragma once
// The game's texts in its four languages: rows 0..51 of the localised table, by language code.
#include <array>
#include <string>

namespace outpost {

constexpr int kLanguageRows = 53;    // the table's length; the last row is empty in every language
constexpr int kTranslatedRows = 52;  // rows 0..51 carry a text

using LanguageRows = std::array<const char*, kTranslatedRows>;

// The rows of "EN", "RU", "JP" or "KR"; nullptr for any other code.
const LanguageRows* languageRows(const std::string& code);

}  // namespace outpost
