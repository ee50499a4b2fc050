#pragma once
// The engine's entry points: the registration table of every engine component type, and the
// installation of every engine system into a World. Each area provides its pair.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace outpost {

void registerCoreTypes(TypeRegistry& r);
void registerPhysicsTypes(TypeRegistry& r);
void registerNavTypes(TypeRegistry& r);
void registerPresentTypes(TypeRegistry& r);
void registerUiTypes(TypeRegistry& r);

void installInput(World& w);
void installPhysics(World& w);
void installNav(World& w);
void installPresent(World& w);
void installUi(World& w);
void installScenes(World& w);

// Every engine component type.
void registerEngineTypes(TypeRegistry& r);

struct EngineOptions {
  std::string contentRoot = "content";
  // Folders searched for sounds after <content>/sounds (the build's placeholder sounds).
  std::vector<std::string> soundFolders;
  // Empty: preferences kept in memory only (tests). Otherwise the SQLite store's file.
  std::string prefsFile;
  bool echoLog = false;
};
// Installs every engine system, the resource root and the preference store.
void installEngine(World& w, const EngineOptions& options);

// Where a binary finds its content without --content: ./content when it is there, else the
// content folder of the source tree above the folder the binary sits in.
std::string defaultContentRoot();
// The placeholder sounds the build generated beside the binary (<binary's folder>/sounds),
// when that folder exists.
std::vector<std::string> defaultSoundFolders();

}  // namespace outpost
