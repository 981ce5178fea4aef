// The overview scroll bar's side of the editor: its range, page and position, and what
// it reports (0x404).
#include <algorithm>

#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/views/ViewMessages.h"
#include "voxbench/views/WaveFormView.h"
#include "voxbench/views/WaveScroll.h"
#include "voxbench/window/EditorMessages.h"

using namespace platform::win;
using namespace voxbench::window;
namespace views = voxbench::views;

void CWaveEditor::LinkScrollView() { views::SetNotifyFlags(scrollView_, views::kNotifyMoves | views::kNotifyEdges); }

void CWaveEditor::ApplyRangeToScrollView(int32_t samples) {
    views::SetScrollRange(scrollView_, 0, samples, 0);
    views::SetScrollPage(scrollView_, int32_t(viewWidth_), 0);
    views::SetScrollPosition(scrollView_, int32_t(viewStart_), 0);
}

// 0x404: with the scroll bar's record its position and page become the view; without one
// the scroll bar steps back (6) or forward (7) by an eighth of its page.
void CWaveEditor::OnScrollMessage(WPARAM w, LPARAM l) {
    if (l == 0) {
        const int64_t step = std::max<int64_t>(1, viewWidth_ / 8);
        if (w == views::kScrollLeft) ScrollViewTo(viewStart_ - step);
        if (w == views::kScrollRight) ScrollViewTo(viewStart_ + step);
        return;
    }
    const auto* bar = reinterpret_cast<const views::WaveScrollRecord*>(l);
    viewStart_ = bar->position;
    viewWidth_ = bar->page;
    views::SetViewStart(waveView_, int32_t(viewStart_), 0);
    views::SetViewLength(waveView_, int32_t(viewWidth_), 0);
    ApplyViewToKeyTrack();
    SyncUpdate();
    SendMessage(editorWindow_, kMsgButtonStates, 0, 0);
}
