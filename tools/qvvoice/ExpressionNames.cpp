/*
 * Loads the built-in scene into a 16 by 16 CShow, using a private temporary folder when one can be
 * made, and copies out the expression names in index order. If the scene fails to load, the list
 * is just "normal". ExpressionNames caches the result in a function-local static, so the scene is
 * read once per process.
 */
#include "tools/qvvoice/ExpressionNames.h"

#include <algorithm>

#include "platform/io/TempDir.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"

namespace qvvoice {

namespace {

// The editor takes expression indices up to 20.
constexpr int kMaxIndex = 20;

std::vector<std::string> ReadNames() {
    std::vector<std::string> names;
    platform::io::PrivateTempDir temp;
    CShow show;
    if (temp.Create("qvvoice-", {})) show.SetTempFolder(temp.path() + "/");
    show.SetWindowSize(16, 16);
    show.SetSceneBytes(render::DefaultSceneBytes());
    if (show.CreateContext(nullptr) && show.InitScene() == 1) {
        // Capping at kMaxIndex + 1 keeps at most 21 names, covering indices 0 to 20.
        const int count = std::min(show.ExpressionCount(), kMaxIndex + 1);
        for (int i = 0; i < count; ++i) names.emplace_back(show.ExpressionName(i));
        show.UnloadScene();
    }
    if (names.empty()) names.emplace_back("normal");
    return names;
}

}  // namespace

const std::vector<std::string>& ExpressionNames() {
    static const std::vector<std::string> names = ReadNames();
    return names;
}

}  // namespace qvvoice
