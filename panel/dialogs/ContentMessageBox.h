#pragma once
// A message box drawn by a control skin: the caption in the title bar, the text (wrapped
// when it is wider than half the screen) and a centred row of up to five buttons.
#include <string>
#include <vector>

#include "panel/dialogs/ContentDialog.h"
#include "panel/dialogs/MessageBoxLayout.h"
#include "panel/dialogs/MessageButtonList.h"

namespace panel {

class CContentMessageBox : public CContentDialog {
public:
    CContentMessageBox(CContent* owner, const char* text, const char* caption, std::vector<MSGBUTTONLIST> rows,
                       CControlPreload* skin);

    void MeasureDialog(RECT* client) override;
    void AddDialogChildren() override;
    int InitDialogTexts() override;
    void OnOK() override;
    int ChildClick(int index, const char* name) override;

    // The text as shown (after wrapping) and the index of its child.
    const std::string& ShownText() const { return m_wrapped; }
    int TextChild() const { return m_textChild; }
    // The button rows, in their order.
    const std::vector<MSGBUTTONLIST>& Rows() const { return m_rows; }

private:
    // What each button's face shows: its child, its word and the skin picture under it
    // (the word is drawn as text on the plain picture).
    struct ButtonFace {
        int index;
        std::string word;
        MessageButtonPicture picture;
    };

    static platform::win::DialogTemplate BoxTemplate();
    bool IsButtonChild(int index) const;
    // The text the message profile gives the button of that name (empty: none).
    std::string ProfileLabel(const char* buttonName) const;
    void LabelButtons();

    CContent* m_ownerContent;
    std::string m_text;
    std::string m_caption;
    std::string m_wrapped;
    std::string m_fontName = "MS Shell Dlg";
    int m_fontSize = 16;
    std::vector<MSGBUTTONLIST> m_rows;
    std::vector<ButtonFace> m_faces;
    int m_margin = 32;
    int m_firstButton = -1;
    int m_textChild = -1;
    int m_textWidth = 0;
    int m_textHeight = 0;
};

}  // namespace panel
