#pragma once
// The card module's own resources: its string table (messages, list settings, filters)
// and the accelerator table of the card page, used where the resource library QVZOResource
// has none.
namespace card::main {

extern const char* const kCardResources;

// Ids of the card page's settings and dialog texts.
enum CardString {
    kStrListFace = 3049, kStrListFontSize = 3050, kStrMusicListHeight = 3051, kStrEffectListHeight = 3052,
    kStrNone = 3132, kStrOthers = 3133, kStrMidiFilter = 3180, kStrSaveFilter = 3191,
};

// Messages of the page itself.
enum CardPageMessage {
    kMsgComboContent = 3046, kMsgMusicCombo = 3047, kMsgEffectCombo = 3048, kMsgDefaultCard = 3053,
    kMsgPreloadCard = 3057, kMsgPreviewSetUp = 3065, kMsgCardInfo = 3089, kMsgCardPath = 3090,
    kMsgCardContent = 3091, kMsgCardHtml = 3093, kMsgInitCard = 3108, kMsgCreateCard = 3155,
    kMsgCreateMain = 3157, kMsgMainMapping = 3158, kMsgCreateChooseCard = 3161, kMsgCreateChooseModel = 3162,
    kMsgMidiMissing = 3179, kMsgCreateChooseScript = 3181, kMsgCreatePreview = 3182, kMsgNoCardForModel = 3183,
    kMsgNoCardForScript = 3184, kMsgNoCardToPreview = 3185, kMsgPreloadMessageBox = 3188,
};

// The card page's accelerator table and its commands.
inline constexpr int kCardAccelerators = 3999;
enum CardKeyCommand {
    kKeyFirst = 43992, kKeyNextEdit = 43993, kKeyPreviousEdit = 43994, kKeyCloseColour = 43995,
    kKeySmaller = 43996, kKeyLarger = 43997, kKeyUnderline = 43998, kKeyItalic = 43999, kKeyBold = 44000,
};

}  // namespace card::main
