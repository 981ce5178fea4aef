/*
 * Builds the text toolbar panel and keeps its current font. SetUp must run first: it creates the
 * panel, maps its named children, loads the combo skin and fills the face and size lists. ShowFont
 * pushes a font into the lists, style buttons and colour, and a pick in either list updates face_
 * or size_ and notifies the page. Style clicks only notify the page, since the flags change
 * through SetStyle. The colour button runs a modal dialog, which a command can cancel through
 * BeforeProc.
 */
#include "modules/card/view/CTextToolbarCnt.h"

#include <strings.h>

#include <cstdlib>

#include "modules/card/view/CardViewMessages.h"
#include "panel/content/CntControlObject.h"
#include "modules/card/view/FontToolbarLists.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Cursor.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"

namespace card::view {

using namespace platform::win;

namespace {

// Indexed like SetStyle's which (0 bold, 1 italic, 2 underline), and the names match the mapping's
// children.
constexpr const char* kStyleButtons[3] = {"%Bold", "%Italic", "%ULine"};
// The lists' usual look.
constexpr int kListHeight = 128;  // pixels of lines in each list
constexpr const char* kListFace = "Arial";
constexpr int kListFontSize = 120;
constexpr COLORREF kListText = 0x224049, kListSelected = 0xBDE4EF, kListBack = 0xCEF0F7;

bool Is(const char* name, const char* want) { return name && ::strcasecmp(name, want) == 0; }

}  // namespace

CTextToolbarCnt::CTextToolbarCnt(CInterface* page, std::function<void(int)> showMessage,
                                 std::function<std::string(int)> setting)
    : page_(page), showMessage_(std::move(showMessage)), setting_(std::move(setting)) {}

CTextToolbarCnt::~CTextToolbarCnt() { Close(); }

// Shows the message and returns 0, so a failing step can end with return Fail(...).
int CTextToolbarCnt::Fail(int message) {
    if (showMessage_) showMessage_(message);
    return 0;
}

std::string CTextToolbarCnt::Setting(int id, const char* usual) const {
    std::string text = setting_ ? setting_(id) : std::string();
    return text.empty() ? usual : text;
}

// Non-numeric, zero or negative text falls back to usual: "128" gives 128, while "abc" or "-5"
// give usual.
int CTextToolbarCnt::SettingNumber(int id, int usual) const {
    const int n = std::atoi(Setting(id, "").c_str());
    return n > 0 ? n : usual;
}

int CTextToolbarCnt::SetUp(HWND parent, const char* folder, const char* layout, const char* imageExt,
                           const char* skinFolder) {
    if (!parent || !folder || !layout) return 0;
    if (!Create(parent, 0, 0, WS_CHILD | WS_VISIBLE, folder, layout, folder, imageExt, 0))
        return Fail(kMsgFontToolbarMapping);
    SetColumn(2);
    mapping_ = {{0, "%Bold", -1},     {1, "%Italic", -1},   {2, "%ULine", -1},    {3, "Color", -1},
                {4, "#FontName", -1}, {5, "FontName", -1}, {6, "#FontSize", -1}, {7, "FontSize", -1},
                {panel::kMappingEnd, nullptr, -1}};
    if (!PreprocessMapping(mapping_.data(), nullptr)) return Fail(kMsgFontToolbarMapping);
    // Without a skin folder the skin comes from folder + "/Content", so "card" gives
    // "card/Content".
    const std::string skins = skinFolder ? std::string(skinFolder) : std::string(folder) + "/Content";
    if (!LoadControlContent(skins.c_str(), "Textbar.cnt", skins.c_str(), imageExt, 0))
        return Fail(kMsgLoadComboContent);
    // Built on the children FontName and #FontName, with line height from kSetFaceListHeight or
    // kListHeight.
    faceList_ = CreateComboEx(GetChildByName("FontName"), GetChildByName("#FontName"),
                              SettingNumber(kSetFaceListHeight, kListHeight), 0, panel::kComboDropDown, this, nullptr,
                              1, nullptr);
    if (!faceList_) return Fail(kMsgCreateFontNames);
    sizeList_ = CreateComboEx(GetChildByName("FontSize"), GetChildByName("#FontSize"),
                              SettingNumber(kSetSizeListHeight, kListHeight), 0, panel::kComboDropDown, this, nullptr,
                              1, nullptr);
    if (!sizeList_) return Fail(kMsgCreateFontSizes);
    const std::string listFace = Setting(kSetListFace, kListFace);
    const int listSize = SettingNumber(kSetListFontSize, kListFontSize);
    // Both lists share colours and font, and the one size is passed as both height and width.
    for (panel::CCntComboExControl* list : {faceList_, sizeList_}) {
        list->SetColor(kListText, kListSelected, kListBack);
        list->SetFont(listFace.c_str(), listSize, listSize, 0);
    }
    faceCount_ = 0;
    // faceCount_ counts the faces added and gives each its index as item data.
    for (const std::string& face : FontFaceEntries()) {
        faceList_->AddItem(-1, face.c_str(), nullptr, faceCount_, 0);
        ++faceCount_;
    }
    int entry = 0;
    // Entries stay in kFontSizes order, which SizeEntryIndex relies on when ShowFont selects a
    // size.
    for (const std::string& size : FontSizeEntries()) sizeList_->AddItem(-1, size.c_str(), nullptr, entry++, 0);
    return 1;
}

int CTextToolbarCnt::ChildOfStyleButton(int which) const {
    if (which < 0 || which > 2) return -1;
    return GetChildByName(kStyleButtons[which]);
}

void CTextToolbarCnt::SetStyle(int which, int on) {
    int* flags[3] = {&bold_, &italic_, &underline_};
    // An index outside 0..2 changes nothing, and the flag is stored as 0 or 1.
    if (which < 0 || which > 2) return;
    *flags[which] = on ? 1 : 0;
    const int child = ChildOfStyleButton(which);
    if (child >= 0) SetChildChecked(child, on ? 1 : 0);
}

void CTextToolbarCnt::ShowFont(const card::settings::FontInfo& font) {
    face_ = font.face;
    if (faceList_) {
        std::vector<std::string> faces;
        // The face is looked up in the list's current texts with case ignored, and an unknown face
        // gives -1.
        for (int i = 0; i < faceList_->ItemCount(); ++i) faces.push_back(faceList_->GetItemText(i));
        faceList_->SetCurSel(FaceEntryIndex(faces, face_), 1);
    }
    size_ = font.size;
    if (sizeList_) sizeList_->SetCurSel(SizeEntryIndex(size_), 1);
    SetStyle(0, font.bold);
    SetStyle(1, font.italic);
    SetStyle(2, font.underline);
    colour_ = COLORREF(font.color);
}

void CTextToolbarCnt::RunColourDialog() {
    // Set across the modal call so BeforeProc knows there is a dialog to cancel.
    colourDialogOpen_ = true;
    const HWND focused = GetFocus();
    CHOOSECOLOR cc;
    cc.hwndOwner = m_hwnd;
    cc.rgbResult = colour_;
    // customColours_ keeps the dialog's custom colours from one opening to the next.
    cc.lpCustColors = customColours_;
    cc.Flags = CC_RGBINIT;
    const bool chosen = ChooseColor(&cc);
    colourDialogOpen_ = false;
    // Only a chosen colour is stored and reported; on cancel, the window focused before gets the
    // focus back.
    if (chosen) {
        colour_ = cc.rgbResult;
        if (page_) page_->FontColorSelected();
    } else if (focused && IsWindow(focused)) {
        SetFocus(focused);  // the text being written gets the keys again
    }
}

// Every click is passed on to CContent after its own handling, and the style flags are not changed
// here.
int CTextToolbarCnt::ChildClick(int index, const char* name) {
    if (Is(name, "%Bold")) {
        if (page_) page_->FontBoldClicked();
    } else if (Is(name, "%Italic")) {
        if (page_) page_->FontItalicClicked();
    } else if (Is(name, "%ULine")) {
        if (page_) page_->FontUnderlineClicked();
    } else if (Is(name, "Color")) {
        RunColourDialog();
    }
    return CContent::ChildClick(index, name);
}

int CTextToolbarCnt::ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) {
    SetCursor(hand_ ? hand_ : LoadCursor(nullptr, IDC_HAND));
    return CContent::ChildMouseMove(index, name, keyFlags, x, y);
}

DWORD CTextToolbarCnt::BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // This applies only while the dialog is open; otherwise the command goes on to CContent.
    if (message == WM_COMMAND && LOWORD(w) == kCloseColourDialog && colourDialogOpen_) {
        // The root window's last active popup is taken as the dialog, and nothing is posted when
        // that popup is the root itself.
        HWND dialog = GetLastActivePopup(GetAncestor(m_hwnd, GA_ROOT));
        if (dialog && dialog != GetAncestor(m_hwnd, GA_ROOT))
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(IDCANCEL), BN_CLICKED), 0);
        // Cleared at once, and 1 marks the command as handled.
        colourDialogOpen_ = false;
        return 1;
    }
    return CContent::BeforeProc(hwnd, message, w, l);
}

int CTextToolbarCnt::OnCntCommand(panel::CCntControl* control, unsigned short code, unsigned short, HWND) {
    // Other notifications return 0, and any popup choice returns 1, even with no line selected.
    if (code != panel::kPopupChosen) return 0;
    if (faceList_ && control && control->object == static_cast<panel::CCntControlObject*>(faceList_)) {
        const int line = faceList_->GetCurSel();
        if (line < 0) return 1;
        face_ = faceList_->GetItemText(line);
        if (page_) page_->FontNameChanged();
    } else if (sizeList_ && control && control->object == static_cast<panel::CCntControlObject*>(sizeList_)) {
        const int line = sizeList_->GetCurSel();
        if (line < 0) return 1;
        // The entry text is the number, so "14" gives size_ 14.
        size_ = std::atoi(sizeList_->GetItemText(line).c_str());
        if (page_) page_->FontSizeChanged();
    }
    return 1;
}

}  // namespace card::view
