/*
 * Builds, once, the dispatch table of the export control: each property with its identifier, name
 * and value type, and each method with its result and parameter types, followed by the stock
 * members of the control base.
 */
#include "exportcontrol/control/QvPackDispatch.h"

#include "platform/dispatch/ControlBase.h"

namespace exportcontrol {

using namespace platform::dispatch;

const DispatchTable& QvPackDispatchTable() {
    // An immediately invoked lambda fills the table on the first call; C++ runs the initializer of
    // a function-local static only once, even when several threads call at the same time.
    static const DispatchTable table = [] {
        // The one-letter aliases keep the member list short.
        constexpr VarType S = VarType::String, L = VarType::Long, I = VarType::Short, B = VarType::Bool,
                          F = VarType::Float;
        auto prop = [](DISPID id, const char* name, VarType t) {
            return DispatchMember{id, name, MemberKind::Property, t, {}};
        };
        auto method = [](DISPID id, const char* name, VarType result, std::vector<VarType> params) {
            return DispatchMember{id, name, MemberKind::Method, result, std::move(params)};
        };
        // Every identifier from 1 to 31 must appear here as a property, because the control's
        // constructor calls Find(id)->type for each of them without a null check. The parameter
        // lists of the methods give the argument positions that InvokeMember reads.
        std::vector<DispatchMember> m = {
            prop(kTjmName, "TjmName", S), prop(kTpsName, "TpsName", S), prop(kSubject, "Subject", S),
            prop(kPosX, "PosX", L), prop(kPosY, "PosY", L), prop(kSizeW, "SizeW", L), prop(kSizeH, "SizeH", L),
            prop(kControlStyle, "ControlStyle", B), prop(kTextStyle, "TextStyle", B),
            prop(kMenuStyle, "MenuStyle", I), prop(kAutoPlay, "AutoPlay", L), prop(kFontName, "FontName", S),
            prop(kFontSize, "FontSize", L), prop(kFontStyle, "FontStyle", L), prop(kLifeMode, "LifeMode", L),
            prop(kDomainUrl, "DomainUrl", S), prop(kContentName, "ContentName", S),
            prop(kRegionName, "RegionName", S), prop(kMaskName, "MaskName", S), prop(kImageType, "ImageType", S),
            prop(kTransparent, "Transparent", B), prop(kLink, "Link", S), prop(kAutoLoop, "AutoLoop", B),
            prop(kFitFrame, "FitFrame", B), prop(kFrameAngle, "FrameAngle", I),
            prop(kDefaultPath, "DefaultPath", S), prop(kPackType, "PackType", I), prop(kFPRotate, "FPRotate", F),
            prop(kFPScale, "FPScale", F), prop(kFPTranslateX, "FPTranslateX", F),
            prop(kFPTranslateY, "FPTranslateY", F),
            method(kSendMail, "SendMail", B, {I}),
            method(kPackExe, "PackExe", B, {S}),
            method(kExportTPS, "ExportTPS", B, {S, S}),
            method(kPackTJM, "PackTJM", B, {S}),
            method(kExportHTML, "ExportHTML", B, {S, S, I}),
            method(kExportFrame, "ExportFrame", B, {S}),
            method(kExportPreviewMail, "ExportPreviewMail", B, {I, S}),
            method(kExportMedia, "ExportMedia", B, {I}),
            method(kExportDevice, "ExportDevice", B, {}),
            method(kPackCAB, "PackCAB", B, {S, S, S}),
            method(kGetLastErrorCode, "GetLastErrorCode", I, {}),
        };
        // The stock members come after the control's own, so the table holds the 42 own members
        // plus those of ControlBase.
        for (auto& s : ControlBase::StockMembers()) m.push_back(s);
        return DispatchTable(std::move(m));
    }();
    return table;
}

}  // namespace exportcontrol
