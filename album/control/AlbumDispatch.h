#pragma once
// The album control's dispatch table (_DAlbum) with the stock members.
#include "platform/dispatch/DispatchTable.h"

namespace album {

const platform::dispatch::DispatchTable& AlbumDispatchTable();

}  // namespace album
