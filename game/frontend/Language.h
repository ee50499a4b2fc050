#pragma once
// Language: the localised text table on the object "Language". When it starts it builds the
// table for the language of the preference "Lang" (writing "EN" when there is none), labels
// the main menu and hides its settings panel; readers then take rows by number from `text`.
//
// The table is built once per scene load; a change of language takes effect through a reload.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Graphic.h"

namespace outpost {

class Language : public Behaviour {
  OUTPOST_COMPONENT(Language, Behaviour)
 public:
  // The scene's own table until the build; it stays when "Lang" names no known language.
  List<std::string> text;
  Ref<Text> die;        // receives row 23 ("Main menu")
  bool online = false;  // the networked level's instance leaves the main menu alone

  void Start() override;

  // Builds the table if that has not happened yet. Labels starting in the same frame as this
  // behaviour call it so that they never read the scene's table before the build.
  void build();
  bool built() const { return built_; }

  // Row `row` of the table; "" (and one warning) for a row the table does not have.
  std::string row(int row);

 private:
  void labelMainMenu();
  bool built_ = false;
};

}  // namespace outpost
