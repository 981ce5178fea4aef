#pragma once
// The card view: the card design's layout with the talking-head player in its play area,
// the receiver, message and sender edit boxes, and play, pause and stop buttons. The card
// page makes it from the design's layout (CContent::Create), then calls SetUp.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/common/CInterface.h"
#include "modules/common/CPhotoPlayerWnd.h"
#include "panel/content/Content.h"
#include "panel/controls/CntControlInterface.h"
#include "panel/extras/EditControl.h"

namespace card::view {

class CCardViewCnt : public panel::CContent, public panel::CCntControlInterface {
public:
    enum Text { kReceiver = 0, kMessage = 1, kSender = 2 };
    static constexpr int kTextLimit = 512;

    // page: the card page's call-backs; showMessage shows one of the messages by number on
    // the card page.
    CCardViewCnt(CInterface* page, std::function<void(int)> showMessage);
    ~CCardViewCnt() override;

    // The layout's children, the three edit boxes and the player; 1, or 0 after a message.
    int SetUp();
    // The three texts into the edit boxes and the text buffers; the view is shown. 1.
    int SetTexts(const std::string& receiver, const std::string& message, const std::string& sender);

    int ChildClick(int index, const char* name) override;
    int ChildMouseMove(int index, const char* name, platform::win::UINT keyFlags, short x, short y) override;
    // The cursor over the play, pause and stop pictures (null: the system's hand).
    void SetHandCursor(platform::win::HCURSOR hand) { hand_ = hand; }
    int OnCntCommand(panel::CCntControl* control, unsigned short code, unsigned short id,
                     platform::win::HWND window) override;
    // A dotted red frame around an edit box's background, so the text areas show on the card.
    void InitBackground(int which, platform::win::HBITMAP bitmap) override;

    panel::CCntEditControl* edit(int which) const { return edits_[size_t(which)]; }
    // The edit areas and the play area in the view's client coordinates.
    const platform::win::RECT& textRect(int which) const { return textRects_[size_t(which)]; }
    const platform::win::RECT& playerRect() const { return playerRect_; }
    // The texts as last put in or typed.
    const std::string& text(int which) const { return texts_[size_t(which)]; }
    modules::CPhotoPlayerWnd* playerWindow() const { return player_.get(); }
    bool playing() const { return playing_; }

private:
    platform::win::RECT ClientRectOf(platform::win::HWND window) const;
    int Fail(int message);

    CInterface* page_;
    std::function<void(int)> showMessage_;
    platform::win::HCURSOR hand_ = nullptr;
    std::vector<panel::CCntMapping> mapping_;
    std::array<panel::CCntEditControl*, 3> edits_{};
    std::array<platform::win::RECT, 3> textRects_{};
    platform::win::RECT playerRect_{};
    std::array<std::string, 3> texts_;
    std::unique_ptr<modules::CPhotoPlayerWnd> player_;
    bool playing_ = false;
};

}  // namespace card::view
