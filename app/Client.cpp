// Placeholder until the windowed client lands: keeps the executable linkable.
#include "app/Client.h"

#include <iostream>

namespace outpost {

int runWindowedClient(int, char**) {
  std::cerr << "outpost: the windowed client is not built yet; run with --headless for the console\n";
  return 2;
}

}  // namespace outpost
