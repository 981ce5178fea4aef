#pragma once
// Shaping children's windows by their pictures: a page starts a region pass in the load
// call-back of its last child, names the children to shape, and ends the pass.
#include <vector>

#include "panel/content/CntPreload.h"

namespace panel {

class CContent;

// How a child is shaped; 4, by the opaque pixels of its face cell, is the one in use.
enum BTNMASKTYPE : int { kMaskNone = 0, kMaskFace = 4 };

class CRegionProc {
public:
    explicit CRegionProc(CContent* content, CCntPreload* preload) : m_content(content), m_preload(preload) {}
    struct Entry {
        int index;
        BTNMASKTYPE mask;
    };
    CContent* Content() const { return m_content; }
    CCntPreload* Preload() const { return m_preload; }
    std::vector<Entry>& Entries() { return m_entries; }

private:
    CContent* m_content;
    CCntPreload* m_preload;
    std::vector<Entry> m_entries;
};

}  // namespace panel
