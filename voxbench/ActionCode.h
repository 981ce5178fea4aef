#pragma once
// Why a wave became the editor's content with lip-sync keys (the argument of Action).
enum _WEACTIONCODE : int {
    WEAC_RECORDED = 1,  // a recorded take
    WEAC_IMPORTED = 2,  // an imported wave file
};
