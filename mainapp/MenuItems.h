#pragma once
// The two drop menus of the pages: the main menu ("MORE") and the help menu ("HELP"),
// their items in the order they are added (each at position 0, so the last added shows
// first), and the registry switch that shows the update check.
#include <cstdint>
#include <string>
#include <vector>

namespace mainapp {

struct MenuItem {
    int id;
    uint32_t stringId;
};

enum MainMenuId { kMenuHome = 0, kMenuCard = 1, kMenuMessenger = 2, kMenuModel = 3, kMenuScript = 4, kMenuFiles = 5, kMenuExit = 7 };
enum HelpMenuId {
    kHelpGettingStarted = 6,
    kHelpContents = 8,
    kHelpTips = 9,
    kHelpMakerWeb = 12,
    kHelpProductWeb = 13,
    kHelpAbout = 14,
    kHelpCheckUpdate = 15,
};

std::vector<MenuItem> MainMenuItems();
std::vector<MenuItem> HelpMenuItems(bool checkUpdate);
// The page a main menu item leads to; -1 for Exit and unknown ids.
int MainMenuPage(int id);
// "Check Update" of HKEY_LOCAL_MACHINE "Software\" + productKey, read as a decimal number;
// 1 when the key or value is missing.
int CheckUpdateSwitch(const std::string& productKey);

}  // namespace mainapp
