#pragma once
// The album control's dispatch table (_DAlbum) with the stock members.
#include "platform/dispatch/DispatchTable.h"

namespace album {

const platform::dispatch::DispatchTable& AlbumDispatchTable();
// The control's events (_DAlbumEvents) by name, for hosts that wait for one by its name.
const platform::dispatch::DispatchTable& AlbumEventTable();

}  // namespace album
