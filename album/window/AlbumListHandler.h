#pragma once
// The owner of the album's two lists in their panel children: notices go to the album
// panel first; what it leaves, the custom drawing, is done here. Category entries are drawn
// on the list's colour with their icon and label; items in the icon view as their
// thumbnail inside a frame picture with the label under it, in the report view as a small
// thumbnail and the cell texts over a rule under each row.
#include "panel/controls/CntControlInterface.h"
#include "platform/win/ImageList.h"
#include "platform/win/ListView.h"

namespace album {

class CAlbumContent;

class CAlbumListHandler : public panel::CCntControlInterface {
public:
    static constexpr platform::win::COLORREF kListColour = 0x00769C9F;       // RGB(159, 156, 118)
    static constexpr platform::win::COLORREF kCategoryText = 0x00222222;     // RGB(34, 34, 34)
    static constexpr platform::win::COLORREF kCategorySelected = 0x00000055; // RGB(85, 0, 0)
    static constexpr platform::win::COLORREF kItemText = 0x00103C39;         // RGB(57, 60, 16)
    static constexpr platform::win::COLORREF kItemSelected = 0x0039009E;     // RGB(158, 0, 57)
    static constexpr platform::win::COLORREF kRowRule = 0x00668C8F;          // RGB(143, 140, 102)
    static constexpr platform::win::COLORREF kHot = 0x00FFFFFF;

    explicit CAlbumListHandler(CAlbumContent& album) : album_(album) {}
    ~CAlbumListHandler();
    CAlbumListHandler(const CAlbumListHandler&) = delete;
    CAlbumListHandler& operator=(const CAlbumListHandler&) = delete;

    // The two frame pictures of the display type (1 selected, 0 not); rebuilt with each
    // set-up of the item list.
    void BuildFrameImages(bool cards);
    platform::win::SIZE frameSize() const { return frameSize_; }

    int OnCntNotify(panel::CCntControl* control, int id, platform::win::NMHDR* header) override;

private:
    platform::win::LRESULT DrawCategory(platform::win::NMLVCUSTOMDRAW* cd);
    platform::win::LRESULT DrawItemIcon(platform::win::NMLVCUSTOMDRAW* cd);
    platform::win::LRESULT DrawItemCell(platform::win::NMLVCUSTOMDRAW* cd);
    platform::win::HFONT Font(bool swiss);
    void FreeFrames();

    CAlbumContent& album_;
    platform::win::HIMAGELIST frames_ = nullptr;
    platform::win::SIZE frameSize_{97, 97};
    bool cardFrames_ = false;
    platform::win::HFONT font_ = nullptr, swissFont_ = nullptr;
};

}  // namespace album
