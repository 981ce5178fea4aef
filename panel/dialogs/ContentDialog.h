#pragma once
// A modal dialog drawn by a control skin: a title bar with the caption and a close button,
// a 9-slice frame around the body, and the template's controls moved below the title.
#include <optional>

#include "panel/content/Content.h"
#include "platform/win/Dialog.h"

namespace panel {

class CContentDialog : public CContent {
public:
    // `templateName`: a template of the resource bundle behind `instance` (MAKEINTRESOURCE
    // for numbers); otherwise the in-memory `dialogTemplate`. `skin` is borrowed.
    CContentDialog(platform::win::HINSTANCE instance, const char* templateName, platform::win::HWND owner,
                   CControlPreload* skin);
    CContentDialog(platform::win::HINSTANCE instance, const platform::win::DialogTemplate& dialogTemplate,
                   platform::win::HWND owner, CControlPreload* skin);
    ~CContentDialog() override;

    // Shows the dialog modally; its result (-1 when it cannot be made).
    platform::win::INT_PTR DoModal();
    // Ends the dialog with a result.
    void EndContentDialog(platform::win::INT_PTR result);
    platform::win::HWND DialogWindow() const { return m_dialog; }
    int TitleHeight() const { return m_titleHeight; }
    int TitleTextChild() const { return m_titleTextChild; }

    // Further operations of dialogs.
    virtual void MeasureDialog(platform::win::RECT* client);
    virtual void AddDialogChildren();
    virtual int InitDialogTexts();
    virtual void OnOK();
    virtual void OnCancel();

    DWORD BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) override;
    int MouseDown(short button, short x, short y) override;
    int ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y) override;
    int ChildClick(int index, const char* name) override;

protected:
    // A copy of a skin piece's record moved by (dx, dy), renamed when `name` is given.
    CNTCHILDREC SkinRecord(int code, int dx, int dy, const char* name = nullptr) const;
    const CControlPreload* Skin() const { return m_skin.preload ? &m_skin : nullptr; }
    // Paints the title bar and the frame of a window `width` x `height` into a new
    // background bitmap.
    void BuildBackground(int width, int height);
    // Copies a part of the skin's background into the dialog's background.
    void CopyFromSkin(const RECT& from, int x, int y);
    void StartTitleDrag();

    HWND m_dialog = nullptr;
    HINSTANCE m_instance = nullptr;
    const char* m_templateName = nullptr;
    std::optional<platform::win::DialogTemplate> m_template;
    HWND m_owner = nullptr;
    int m_titleHeight = 0;
    int m_titleTextChild = -1;
    HFONT m_font = nullptr;
    CControlPreload m_skin{};  // borrowed

private:
    static platform::win::LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    int OnInitDialog(HWND hwnd);
};

}  // namespace panel
