#pragma once
// The stand-in create-model page (slot 3 of the main program): a button for each way the
// fitting editor can be started.
#include "mainapp/editors/pages/LaunchPage.h"

class __attribute__((visibility("default"))) CCreateTJMMainCnt : public createpages::CLaunchPage {
public:
    CCreateTJMMainCnt();
};
