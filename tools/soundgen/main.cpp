// outpost_soundgen: writes the placeholder sounds of the table into a folder, one WAV a clip,
// named as the scenes name the clip. The build runs it; see placeholders.txt.
//   outpost_soundgen <table> <output folder>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/soundgen/Recipes.h"

int main(int argc, char** argv) {
  using namespace outpost::soundgen;
  if (argc != 3) {
    std::cerr << "usage: outpost_soundgen <table> <output folder>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "outpost_soundgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const std::vector<Entry> table = parseTable(text.str(), argv[1]);
    std::filesystem::create_directories(argv[2]);
    for (const Entry& e : table) {
      const std::string file = (std::filesystem::path(argv[2]) / (e.clip + ".wav")).string();
      if (!writeWav(file, e.recipe->make(e.params))) {
        std::cerr << "outpost_soundgen: cannot write " << file << "\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "outpost_soundgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
