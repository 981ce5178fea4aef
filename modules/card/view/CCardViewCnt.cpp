/*
 * Content panel of the card view. SetUp maps the panel's named children, places an edit box over
 * each of the three text children and creates a photo player inside the play area. The texts live
 * in texts_, always cut to kTextLimit: SetTexts fills them, and EN_CHANGE refreshes them from the
 * edits and tells the page. Clicks on Play, Pause and Stop drive the player, and playing_ decides
 * whether Pause and Stop act. Failures go to the showMessage_ callback as a message code, and the
 * method returns 0.
 */
#include "modules/card/view/CCardViewCnt.h"

#include <strings.h>

#include "modules/card/view/CardViewMessages.h"
#include "panel/content/CntControlObject.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"

namespace card::view {

using namespace platform::win;

namespace {

constexpr const char* kPlayArea = "#QVArea";
// Index i lines up with kEditStyles[i], texts_[i], edits_[i] and textRects_[i]: 0 is the receiver,
// 1 the message and 2 the sender.
constexpr const char* kTextChildren[3] = {"Receiver", "Content", "Sender"};
// Receiver and sender: one line that scrolls sideways; the message: lines with Enter.
constexpr DWORD kEditStyles[3] = {ES_MULTILINE | ES_AUTOHSCROLL, ES_MULTILINE | ES_WANTRETURN,
                                  ES_MULTILINE | ES_AUTOHSCROLL};

// Names compare without regard to case, and a null name matches nothing.
bool Is(const char* name, const char* want) { return name && ::strcasecmp(name, want) == 0; }

}  // namespace

CCardViewCnt::CCardViewCnt(CInterface* page, std::function<void(int)> showMessage)
    : page_(page), showMessage_(std::move(showMessage)) {}

CCardViewCnt::~CCardViewCnt() {
    // The player is destroyed and released before Close runs.
    if (player_) {
        player_->Destroy();
        player_.reset();
    }
    Close();
}

// Returns 0 so that callers can end with return Fail(code). The callback is optional.
int CCardViewCnt::Fail(int message) {
    if (showMessage_) showMessage_(message);
    return 0;
}

// Maps a child's screen rectangle into this panel's client coordinates by converting its two
// corners. A null window gives an all-zero rectangle.
RECT CCardViewCnt::ClientRectOf(HWND window) const {
    RECT r{};
    if (!window) return r;
    GetWindowRect(window, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(m_hwnd, &corners[0]);
    ScreenToClient(m_hwnd, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

int CCardViewCnt::SetUp() {
    SetColumn(2);
    // The list ends with the panel::kMappingEnd entry. PreprocessMapping must succeed before any
    // child can be looked up by name.
    mapping_ = {{0, kPlayArea, -1}, {1, "Receiver", -1}, {2, "Content", -1}, {3, "Sender", -1},
                {4, "Play", -1},    {5, "Pause", -1},    {6, "Stop", -1},    {panel::kMappingEnd, nullptr, -1}};
    if (!m_hwnd || !PreprocessMapping(mapping_.data(), nullptr)) return Fail(kMsgCardMapping);
    const int area = GetChildByName(kPlayArea);
    if (area < 0) return Fail(kMsgCardMapping);
    CreateCustomImage(area, 1);
    HWND areaWindow = GetChildResponseHWND(area);
    // playerRect_ is the area's place in the panel. The player is then placed at the area's own
    // origin with the same width and height.
    playerRect_ = ClientRectOf(areaWindow);
    for (int i = 0; i < 3; ++i) {
        const int child = GetChildByName(kTextChildren[i]);
        if (child < 0) return Fail(kMsgCardMapping);
        textRects_[size_t(i)] = ClientRectOf(GetChildResponseHWND(child));
        edits_[size_t(i)] = CreateEdit(child, kEditStyles[i], this, nullptr, 0);
        if (!edits_[size_t(i)]) return Fail(kMsgCardMapping);
        // This limit matches the kTextLimit cut applied in SetTexts and on EN_CHANGE.
        edits_[size_t(i)]->SendMessage(EM_LIMITTEXT, kTextLimit, 0);
    }
    // The player is made only after all three edits. If any earlier step failed, player_ stays
    // null and ChildClick leaves the player alone.
    player_ = std::make_unique<modules::CPhotoPlayerWnd>();
    RECT inside{0, 0, playerRect_.right - playerRect_.left, playerRect_.bottom - playerRect_.top};
    // A null area window is caught here, before Create. On any failure the half-made player is
    // dropped and the player message is reported.
    if (!areaWindow || !player_->Create(areaWindow, inside, WS_CHILD) || !player_->CreateControl()) {
        player_.reset();
        return Fail(kMsgCreateCardPlayer);
    }
    photoplayer::QVPhotoPlayer& p = player_->player();
    p.SetBorderStyle(0);
    p.SetSetting2(0);
    p.SetSetting1(0);
    ShowWindow(player_->window(), SW_SHOW);
    p.SetSetting46(99);
    p.SetSetting55(1);
    p.SetSetting40(0);
    return 1;
}

int CCardViewCnt::SetTexts(const std::string& receiver, const std::string& message, const std::string& sender) {
    const std::string* in[3] = {&receiver, &message, &sender};
    for (int i = 0; i < 3; ++i) {
        // The texts are stored even when SetUp failed and no edit exists to show them.
        texts_[size_t(i)] = in[i]->substr(0, kTextLimit);
        if (edits_[size_t(i)]) edits_[size_t(i)]->SetText(texts_[size_t(i)].c_str());
    }
    ShowContent(SW_SHOW);
    return 1;
}

int CCardViewCnt::ChildClick(int index, const char* name) {
    if (player_) {
        photoplayer::QVPhotoPlayer& p = player_->player();
        // Play always acts and sets playing_. Pause and Stop act only while playing_ is set and
        // then clear it, so a second Pause does nothing. The base class then handles every click.
        if (Is(name, "Play")) {
            p.Play(0);
            playing_ = true;
        } else if (Is(name, "Pause") && playing_) {
            p.Pause();
            playing_ = false;
        } else if (Is(name, "Stop") && playing_) {
            p.Stop();
            playing_ = false;
        }
    }
    return CContent::ChildClick(index, name);
}

int CCardViewCnt::ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) {
    // Over the three buttons the cursor is hand_ when it is set, and the system hand otherwise.
    if (Is(name, "Play") || Is(name, "Pause") || Is(name, "Stop")) SetCursor(hand_ ? hand_ : LoadCursor(nullptr, IDC_HAND));
    return CContent::ChildMouseMove(index, name, keyFlags, x, y);
}

int CCardViewCnt::OnCntCommand(panel::CCntControl* control, unsigned short code, unsigned short, HWND) {
    int which = -1;
    // The command is matched to one of the three edits by its control object. Any other control
    // returns 0 so that others can handle it.
    for (int i = 0; i < 3; ++i)
        if (control && edits_[size_t(i)] &&
            control->object == static_cast<panel::CCntControlObject*>(edits_[size_t(i)]))
            which = i;
    if (which < 0) return 0;
    HWND window = edits_[size_t(which)]->ControlWindow();
    switch (code) {
    case EN_SETFOCUS:
        if (page_) page_->EditFocus(window);
        break;
    case EN_KILLFOCUS:
        // GetFocus names the window that now holds the focus.
        if (page_) page_->KillEditFocus(window, GetFocus());
        break;
    case EN_CHANGE:
        // Reads the whole text back and cuts it to kTextLimit before telling the page.
        texts_[size_t(which)] = edits_[size_t(which)]->GetText().substr(0, kTextLimit);
        if (page_) page_->EditUpdate();
        break;
    default: break;
    }
    // Returns 1 for every command from one of the edits, even for codes not handled above.
    return 1;
}

// Draws a dotted one-pixel red frame along the bitmap's edges; the hollow brush leaves the inside
// untouched.
void CCardViewCnt::InitBackground(int, HBITMAP bitmap) {
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, 0, 0, bm.bmWidth, bm.bmHeight);
    // The previous objects go back into the DC before the pen and the DC are deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteObject(pen);
    DeleteDC(dc);
}

}  // namespace card::view
