#pragma once
// The staged form of a scene: every file read, includes and templates merged, every key,
// type and field name checked, before anything of the World is touched. The loader then
// checks values and references against this tree, and only then builds objects from it.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace outpost {

// Where a value came from: the file's label and the JSON pointer inside it.
struct SourceLoc {
  std::string file;
  std::string pointer;
  SourceLoc at(const std::string& key) const;
  SourceLoc at(size_t index) const;
};

// A refused scene: the message names the file and the JSON path of the offence.
class SceneError : public std::runtime_error {
 public:
  SceneError(const SourceLoc& loc, const std::string& what);
  explicit SceneError(const std::string& what) : std::runtime_error(what) {}
};

struct StagedField {
  const FieldInfo* field = nullptr;
  Json value;
  SourceLoc loc;
};

struct StagedComponent {
  const TypeInfo* type = nullptr;
  SourceLoc loc;
  std::vector<StagedField> fields;  // in the order they are set; an override replaces in place
};

struct StagedObject {
  std::string name;
  SourceLoc loc;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  bool isStatic = false;
  Vec3 position{};
  Vec3 rotation{};  // Euler degrees
  Vec3 scale{1, 1, 1};
  std::vector<StagedComponent> components;
  std::vector<StagedObject> children;
  // Set once the tree is complete (the children vectors no longer move).
  StagedObject* parent = nullptr;
};

struct StagedScene {
  std::string name;  // empty when the file names none
  std::optional<int> index;
  Json settings = Json::object();  // {"physics": {...}, "navigation": {...}}
  std::map<std::string, StagedObject> templates;
  std::vector<StagedObject> objects;
};

// Reads scene documents into a StagedScene. Throws SceneError.
class SceneStager {
 public:
  SceneStager(const TypeRegistry& types, std::filesystem::path contentRoot);

  StagedScene stageFile(const std::filesystem::path& file);
  StagedScene stageString(const std::string& json, const std::string& label);
  // A resource template file: one object definition, or a document whose templates hold it
  // (the one named like the file, else the only one).
  StagedObject stageTemplateFile(const std::filesystem::path& file);

  // The label a file is reported under: below the content root as "<root>/<rel>".
  std::string labelFor(const std::filesystem::path& file) const;
  static Json parse(const std::string& text, const std::string& label);
  static std::string readFile(const std::filesystem::path& file, const std::string& label);

 private:
  struct RawTemplate {
    Json def;
    SourceLoc loc;
    bool resolving = false;
    std::optional<StagedObject> resolved;
    size_t size = 0;  // objects in the resolved tree, counted for every copy made of it
  };
  struct Pending {
    std::map<std::string, RawTemplate> templates;
    std::vector<std::pair<Json, SourceLoc>> objects;
    std::vector<std::pair<Json, SourceLoc>> patches;  // in reading order: includes first
    std::set<std::string> included;  // canonical paths already read
    std::vector<std::string> stack;  // canonical paths being read, for cycles
    std::vector<std::string> stackLabels;
    std::vector<std::string> resolvingChain;  // templates being resolved, for cycles
    size_t objectCount = 0;                   // staged objects so far, template copies included
  };

  void readDocument(const Json& doc, const std::string& label, const std::filesystem::path& dir, StagedScene& out,
                    Pending& p);
  void include(const Json& entry, const SourceLoc& loc, const std::filesystem::path& dir, StagedScene& out, Pending& p);
  void finish(StagedScene& out, Pending& p);
  StagedObject stageObject(const Json& def, const SourceLoc& loc, Pending& p);
  void applyDefinition(StagedObject& o, const Json& def, const SourceLoc& loc, Pending& p);
  void applyComponents(StagedObject& o, const Json& list, const SourceLoc& loc);
  void applyChildren(StagedObject& o, const Json& list, const SourceLoc& loc, Pending& p);
  void applyPatch(std::vector<StagedObject>& objects, const Json& patch, const SourceLoc& loc, Pending& p);
  const StagedObject& resolveTemplate(const std::string& name, const SourceLoc& usedAt, Pending& p);
  // A copy of a template's tree, counted against the scene's object limit before it is made.
  StagedObject instanceOf(const std::string& name, const SourceLoc& usedAt, Pending& p);
  static void countObjects(size_t n, const SourceLoc& loc, Pending& p);
  static void checkDepth(const StagedObject& o, const SourceLoc& loc);

  const TypeRegistry& types_;
  std::filesystem::path root_;
};

// Parent pointers for a finished tree.
void linkParents(StagedObject& o, StagedObject* parent);

}  // namespace outpost
