#include "modules/messenger/main/ButtonPress.h"

#include "platform/win/Gdi.h"

namespace messenger {

namespace win = platform::win;

namespace {

void Repaint(win::HWND w) {
    if (w) win::InvalidateRect(w, nullptr, win::TRUE);
}

}  // namespace

int ShowPressed(panel::CContent& content, int index, bool pressed) {
    panel::CNTCHILD* c = content.GetChild(index);
    if (!c) return 0;
    if (pressed && c->kind() == panel::kKindRadio) {
        for (int j = c->ringLink, steps = 0; j != index && steps < content.m_count; ++steps) {
            panel::CNTCHILD* m = content.GetChild(j);
            if (!m) break;
            m->state &= uint16_t(~panel::kCntChecked);
            Repaint(m->hImage);
            j = m->ringLink;
        }
    }
    if (pressed)
        c->state |= panel::kCntChecked;
    else
        c->state &= uint16_t(~panel::kCntChecked);
    Repaint(c->hImage);
    return 1;
}

bool IsPressed(const panel::CContent& content, int index) {
    const panel::CNTCHILD* c = content.GetChild(index);
    return c && (c->state & panel::kCntChecked);
}

}  // namespace messenger
