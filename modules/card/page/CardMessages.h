#pragma once
// The numbers of the messages the card page shows for its page and its e-card. The
// card page looks the texts up in its string table.
namespace card {

enum CardMessage {
    kMsgSendAttachment = 3068,      // "Send Attachment error"
    kMsgMailInit = 3069,            // "Initialize MAPI error."
    kMsgEncodeMht = 3070,           // "Encode MHT error."
    kMsgReadEffect = 3085,          // "Apply Html Error : Can't read javascript file."
    kMsgOpenTemplate = 3131,        // "Apply Html Error : Can't open source file to generate html."
    kMsgCreatePage = 3135,          // "Apply Html Error : Can't open or create destination html."
    kMsgOpenEffect = 3136,          // "Apply Html Error : Can't open Effect file."
    kMsgCreateControl = 3137,       // "Apply Html Error : Create QVEO Control Error."
    kMsgExportHtml = 3138,          // "Apply Html Error : QVEO Export Html Error."
    kMsgEffectPicture = 3139,       // "Apply Html Error : Can't find Effect picture."
    kMsgSetModel = 3140,            // "Apply Html Error : Control Set Tjm Error."
    kMsgSetScript = 3141,           // "Apply Html Error : Control Set Tps Error."
    kMsgMhtPage = 3142,             // "Encode MHT Error : Can't find html file."
    kMsgMhtBackground = 3143,
    kMsgMhtMusic = 3144,
    kMsgMhtPause = 3145,
    kMsgMhtPlay = 3146,
    kMsgMhtStop = 3147,
    kMsgMhtPauseDown = 3148,
    kMsgMhtPauseOver = 3149,
    kMsgMhtPlayDown = 3150,
    kMsgMhtPlayOver = 3151,
    kMsgMhtStopDown = 3152,
    kMsgMhtStopOver = 3153,
    kMsgMhtEffectPicture = 3154,
    kMsgLostData = 3187,            // "Lose data so generate card html error."
    kMsgMhtLoading = 3189,
    kMsgPackCabinet = 3192,         // "Save Cabinet error."
};

}  // namespace card
