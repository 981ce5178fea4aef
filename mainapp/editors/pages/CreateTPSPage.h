#pragma once
// The stand-in create-script page (slot 4 of the main program): a button for each way the
// script editor can be started, and one for the web editor.
#include "mainapp/editors/pages/LaunchPage.h"

class __attribute__((visibility("default"))) CCreateTPSMainCnt : public createpages::CLaunchPage {
public:
    CCreateTPSMainCnt();
};
