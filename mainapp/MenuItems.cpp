/*
 * Builds the item lists of the two drop menus as pairs of menu id and string id. It also maps
 * main-menu ids to page slots and reads the registry switch that adds the update check to the help
 * menu.
 */
#include "mainapp/MenuItems.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win/registry/Registry.h"

namespace mainapp {

std::vector<MenuItem> MainMenuItems() {
    // Exit is listed first because each item is inserted at position 0, which puts Home at the
    // top.
    return {{kMenuExit, 1012}, {kMenuFiles, 1008}, {kMenuScript, 1006}, {kMenuModel, 1007},
            {kMenuMessenger, 1005}, {kMenuCard, 1004}, {kMenuHome, 1003}};
}

std::vector<MenuItem> HelpMenuItems(bool checkUpdate) {
    std::vector<MenuItem> items = {{kHelpAbout, 1021}, {kHelpProductWeb, 1020}, {kHelpMakerWeb, 1019}};
    if (checkUpdate) items.push_back({kHelpCheckUpdate, 1064});
    items.push_back({kHelpTips, 1016});
    items.push_back({kHelpGettingStarted, 1009});
    items.push_back({kHelpContents, 1015});
    return items;
}

int MainMenuPage(int id) {
    switch (id) {
    case kMenuHome: return 0;
    case kMenuCard: return 1;
    case kMenuMessenger: return 2;
    case kMenuModel: return 3;
    case kMenuScript: return 4;
    // The file manager's menu id is 5 but its page is slot 6, since PageTable keeps slot 5 empty.
    case kMenuFiles: return 6;
    default: return -1;
    }
}

int CheckUpdateSwitch(const std::string& productKey) {
    namespace win = platform::win;
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, ("Software\\" + productKey).c_str(), 0, win::KEY_READ, &key) !=
        win::ERROR_SUCCESS)
        return 1;
    // One byte more than the size passed, so a 256-byte value with no terminator is still ended by
    // the '\0' written below.
    char text[257] = {};
    win::DWORD size = 256;
    win::DWORD type = 0;
    const bool read = win::RegQueryValueEx(key, "Check Update", nullptr, &type, reinterpret_cast<win::BYTE*>(text),
                                           &size) == win::ERROR_SUCCESS;
    win::RegCloseKey(key);
    if (!read) return 1;
    text[std::min<win::DWORD>(size, 256)] = '\0';
    // Text that does not start with a number gives 0.
    return std::atoi(text);
}

}  // namespace mainapp
