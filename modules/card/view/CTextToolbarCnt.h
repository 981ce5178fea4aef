#pragma once
// The text toolbar shown over the card page while one of the card's edit boxes has the
// focus: face and size lists, bold, italic and underline buttons and the colour dialog. It
// keeps the toolbar's font; the page's call-backs hear of every change.
#include <functional>
#include <string>
#include <vector>

#include "modules/card/settings/FontInfo.h"
#include "modules/common/CInterface.h"
#include "panel/content/Content.h"
#include "panel/controls/CntControlInterface.h"
#include "panel/extras/ComboExControl.h"

namespace card::view {

class CTextToolbarCnt : public panel::CContent, public panel::CCntControlInterface {
public:
    // The command (an accelerator of the page) that closes an open colour dialog.
    static constexpr unsigned short kCloseColourDialog = 43995;

    // page: the card page's call-backs; showMessage shows one of the messages by number;
    // setting gives one of the settings by number as text (null, or an empty or unusable
    // answer: the usual value).
    CTextToolbarCnt(CInterface* page, std::function<void(int)> showMessage,
                    std::function<std::string(int)> setting = nullptr);
    ~CTextToolbarCnt() override;

    // The panel from folder/layout as a visible child of parent, the control skin
    // Textbar.cnt of skinFolder (null: folder/Content), the two lists filled. 0 when an
    // argument is null or after a message.
    int SetUp(platform::win::HWND parent, const char* folder, const char* layout, const char* imageExt = "bmp",
              const char* skinFolder = nullptr);
    // The child of a style button: 0 bold, 1 italic, 2 underline; -1 for others.
    int ChildOfStyleButton(int which) const;
    // Shows a font: the lists select its face (case ignored) and size (none: no selection),
    // the style buttons and the colour follow.
    void ShowFont(const card::settings::FontInfo& font);

    int ChildClick(int index, const char* name) override;
    int ChildMouseMove(int index, const char* name, platform::win::UINT keyFlags, short x, short y) override;
    // The cursor over the toolbar's children (null: the system's hand).
    void SetHandCursor(platform::win::HCURSOR hand) { hand_ = hand; }
    platform::win::DWORD BeforeProc(platform::win::HWND hwnd, platform::win::UINT message, platform::win::WPARAM w,
                                    platform::win::LPARAM l) override;
    int OnCntCommand(panel::CCntControl* control, unsigned short code, unsigned short id,
                     platform::win::HWND window) override;

    // The toolbar's font.
    const std::string& face() const { return face_; }
    int size() const { return size_; }
    int bold() const { return bold_; }
    int italic() const { return italic_; }
    int underline() const { return underline_; }
    platform::win::COLORREF colour() const { return colour_; }
    // The page's font buttons toggle these.
    void SetStyle(int which, int on);
    panel::CCntComboExControl* faceList() const { return faceList_; }
    panel::CCntComboExControl* sizeList() const { return sizeList_; }
    int faceCount() const { return faceCount_; }
    bool colourDialogOpen() const { return colourDialogOpen_; }

private:
    int Fail(int message);
    std::string Setting(int id, const char* usual) const;
    int SettingNumber(int id, int usual) const;
    void RunColourDialog();

    CInterface* page_;
    std::function<void(int)> showMessage_;
    std::function<std::string(int)> setting_;
    platform::win::HCURSOR hand_ = nullptr;
    std::vector<panel::CCntMapping> mapping_;
    std::string face_ = "Arial";
    int size_ = 12;
    int bold_ = 0, italic_ = 0, underline_ = 0;
    platform::win::COLORREF colour_ = 0;
    platform::win::COLORREF customColours_[16] = {};
    panel::CCntComboExControl* faceList_ = nullptr;
    panel::CCntComboExControl* sizeList_ = nullptr;
    int faceCount_ = 0;
    bool colourDialogOpen_ = false;
};

}  // namespace card::view
