#pragma once
// The numbers of the messages the card view and the text toolbar ask the card page to show
// (the page looks the texts up in its string table), and of the toolbar's settings, which
// the page's string table holds as text.
namespace card::view {

enum TextToolbarSetting {
    kSetListFace = 3121,        // "Arial": the face of the face and size lists
    kSetListFontSize = 3122,    // "120": their font size in tenths
    kSetFaceListHeight = 3123,  // "128": pixels of lines in the face list
    kSetSizeListHeight = 3124,  // "128": pixels of lines in the size list
};

enum CardViewMessage {
    kMsgLoadComboContent = 3046,   // "Load Control (Combo) Content error."
    kMsgSaveCardImage = 3083,      // "Save Card Content Image to Background Image error."
    kMsgCreateFontNames = 3125,    // "Create FontName Combo error."
    kMsgCreateFontSizes = 3126,    // "Create FontSize Combo error."
    kMsgCreateCardPlayer = 3127,   // "Init Card Error : Create Card Player error."
    kMsgCardMapping = 3165,        // "Card Content Mapping Error."
    kMsgFontToolbarMapping = 3168, // "Font Tool Bar Content Mapping Error."
};

}  // namespace card::view
