// outpost: the windowed game, or with --headless the automation console.
#include <iostream>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::cerr << "outpost: not built yet\n";
  return 2;
}
