#pragma once
// A small program folder made by the tests: cards, models, scripts, music and effects.
#include <string>

namespace cardtest {

void Put(const std::string& path, const std::string& text);
std::string Get(const std::string& path);
bool Exists(const std::string& path);
void MakeFolders(const std::string& path);

// Every file of a complete card <root>/card/<category>/<name>.cnt (and the loading
// picture two levels up). `skip` names one suffix to leave out ("_r.jpg" ...).
void MakeCard(const std::string& root, const std::string& category, const std::string& name,
              const std::string& skip = {});

// A program folder with the card "cat1/sunny", the model tjm/people/a.tjm, the script
// tps/hello/a.tps, two tunes and two effects.
void MakeProgramFolder(const std::string& root);

}  // namespace cardtest
