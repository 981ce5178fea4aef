#pragma once
// A small program folder made by the tests: frames, models and scripts.
#include <string>

namespace frametest {

// Every file of a complete frame <root>/frame/<category>/<name>.cnt; `skip` names one
// suffix to leave out (".rgn", "_m.jpg" ...). The frame's ini gets `defaultFont` (none
// when empty).
void MakeFrame(const std::string& root, const std::string& category, const std::string& name,
               const std::string& skip = {}, const std::string& defaultFont = "Courier||240||1||255||0||0");

// A program folder with the frames "classic/f1" and "classic/f2", the models tjm/people/a.tjm
// and b.tjm and the scripts tps/hello/a.tps and b.tps.
void MakeProgramFolder(const std::string& root);

// Switches numbers to a comma-decimal locale (made in `scratch` when the system has none).
// False when no such locale can be had.
bool UseCommaLocale(const std::string& scratch);

}  // namespace frametest
