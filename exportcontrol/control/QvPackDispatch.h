#pragma once
// The export control's dispatch interface _DQvPack: properties 1 to 31, methods 32 to 42
// and the three stock properties.
#include "platform/dispatch/DispatchTable.h"

namespace exportcontrol {

enum QvPackDispId : platform::dispatch::DISPID {
    kTjmName = 1, kTpsName, kSubject, kPosX, kPosY, kSizeW, kSizeH, kControlStyle, kTextStyle, kMenuStyle,
    kAutoPlay, kFontName, kFontSize, kFontStyle, kLifeMode, kDomainUrl, kContentName, kRegionName, kMaskName,
    kImageType, kTransparent, kLink, kAutoLoop, kFitFrame, kFrameAngle, kDefaultPath, kPackType, kFPRotate,
    kFPScale, kFPTranslateX, kFPTranslateY,
    kSendMail = 32, kPackExe, kExportTPS, kPackTJM, kExportHTML, kExportFrame, kExportPreviewMail, kExportMedia,
    kExportDevice, kPackCAB, kGetLastErrorCode,
};
inline constexpr int kQvPackPropertyCount = 31;

const platform::dispatch::DispatchTable& QvPackDispatchTable();

}  // namespace exportcontrol
