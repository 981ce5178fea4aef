/*
 * Serves the editor's texts from a built-in string table, parsed once, and from one resource
 * bundle shared by all editors. The bundle takes precedence while editors hold it. One mutex
 * guards the bundle pointer and its user count, and every reader of the bundle takes that mutex.
 */
#include "voxbench/EditorStrings.h"

#include <memory>
#include <mutex>

#include "platform/io/UserFolders.h"
#include "platform/res/ResourceBundle.h"
#include "platform/win/Resources.h"

namespace voxbench {
extern const char* const kOwnStringTable;

namespace {
using platform::res::ResourceBundle;

std::mutex g_m;
std::unique_ptr<ResourceBundle> g_bundle;
// Number of acquires not yet released; the bundle is dropped when it falls back to zero.
int g_bundleUsers = 0;

const ResourceBundle& Own() {
    // Parsed on first use only, and then kept for the life of the process.
    static const ResourceBundle own = ResourceBundle::FromText(kOwnStringTable);
    return own;
}
}  // namespace

std::string OwnString(int n) {
    const std::string* s = Own().String(uint32_t(n));
    return s ? *s : std::string();
}

std::string LoadResString(int n) {
    std::lock_guard lock(g_m);
    // Looked up under the lock, because a release on another thread may reset the bundle.
    return platform::res::LookUpString(g_bundle.get(), Own(), uint32_t(n), platform::res::StringFallback::EmptyOrStar);
}

platform::win::HINSTANCE OwnResourceModule() {
    static const platform::win::HINSTANCE own = platform::win::RegisterBuiltinResources(kOwnStringTable);
    return own;
}

bool AcquireResourceBundle() {
    const std::string folder = platform::io::FindDataFile("VoxBenchRes");
    if (folder.empty()) return false;
    auto bundle = ResourceBundle::Open(folder);
    if (!bundle) return false;
    std::lock_guard lock(g_m);
    // Each successful acquire opens the bundle again and replaces the one in use, while the count
    // only grows.
    g_bundle = std::make_unique<ResourceBundle>(std::move(*bundle));
    ++g_bundleUsers;
    return true;
}

void ReleaseResourceBundle() {
    std::lock_guard lock(g_m);
    // A release with no acquire left leaves the count at zero and the bundle as it is.
    if (g_bundleUsers > 0 && --g_bundleUsers == 0) g_bundle.reset();
}

std::string ResourceBundleFolder() {
    std::lock_guard lock(g_m);
    return g_bundle ? g_bundle->folder() : std::string();
}

}  // namespace voxbench
