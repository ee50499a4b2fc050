#pragma once
// The squad mates' remark tables, 12 rows a speaker in each language of the game ("EN", "RU",
// "JP", "KR"). Row 11 is empty in every table; Doni's rows 6 and 9 are the same everywhere.
#include <array>
#include <string>

namespace outpost {

struct SquadRemarks {
  using Table = std::array<const char*, 12>;
  const Table* john = nullptr;
  const Table* mike = nullptr;
  const Table* doni = nullptr;
  bool known() const { return john != nullptr; }
};

// The tables of a language code; none (known() false) for any other code.
SquadRemarks squadRemarks(const std::string& lang);

}  // namespace outpost
