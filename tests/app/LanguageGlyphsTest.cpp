// The installed fonts cover every character of every language's texts.
#include <gtest/gtest.h>

#include "app/Text.h"
#include "game/frontend/LanguageTable.h"

namespace outpost::app {
namespace {

TEST(LanguageGlyphs, EveryRowOfEveryLanguageHasItsGlyphs) {
  TextSystem text;
  std::string error;
  if (!text.init(error)) GTEST_SKIP() << error;
  for (const char* code : {"EN", "RU", "JP", "KR"})
    for (int row = 0; row < kTranslatedRows; ++row) {
      const auto missing = text.missingGlyphs((*languageRows(code))[size_t(row)]);
      EXPECT_TRUE(missing.empty()) << code << " row " << row << ": U+" << std::hex << unsigned(missing.front());
    }
}

}  // namespace
}  // namespace outpost::app
