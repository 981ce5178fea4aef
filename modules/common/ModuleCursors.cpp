/*
 * Loads a module's cursors on demand, trying the library resource first and the embedded .cur
 * bytes second, and keeps each success in loaded_ until the set is destroyed.
 */
#include "modules/common/ModuleCursors.h"

#include "platform/diag/Diagnostics.h"

namespace modules {

namespace win = platform::win;

ModuleCursors::ModuleCursors(win::HINSTANCE library, OwnPictures own, std::string ownName)
    : library_(library), own_(own), ownName_(std::move(ownName)) {}

ModuleCursors::~ModuleCursors() {
    // Before a cached cursor that is the current one is destroyed, the arrow is put in its place
    // so the current cursor is not a destroyed handle.
    for (const auto& [id, cursor] : loaded_) {
        if (win::GetCursor() == cursor) win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
        win::DestroyCursor(cursor);
    }
}

win::HCURSOR ModuleCursors::Get(unsigned id) {
    const auto found = loaded_.find(id);
    if (found != loaded_.end()) return found->second;
    win::HCURSOR cursor = library_ ? win::LoadCursor(library_, win::MAKEINTRESOURCE(id)) : nullptr;
    if (!cursor && own_) {
        const std::span<const uint8_t> bytes = own_(id);
        std::string error;
        if (!bytes.empty()) {
            // (cursors and icons are one kind of object; a .cur file keeps its hot spot)
            cursor = reinterpret_cast<win::HCURSOR>(
                win::CreateIconFromFileBytes(bytes, ownName_ + " cursor " + std::to_string(id), &error));
            if (!cursor) platform::diag::Printf("%s cursor %u: %s\n", ownName_.c_str(), id, error.c_str());
        }
    }
    // Only successes are cached, so an id that neither source has is looked up again on every
    // call.
    if (cursor) loaded_.emplace(id, cursor);
    return cursor;
}

win::HCURSOR ModuleCursors::Get(unsigned id, const char* systemShape) {
    win::HCURSOR cursor = Get(id);
    // The system cursor fallback is neither cached nor destroyed by the set.
    return cursor ? cursor : win::LoadCursor(nullptr, systemShape);
}

}  // namespace modules
