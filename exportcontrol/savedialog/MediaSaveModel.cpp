/*
 * Keeps the three box texts as strings and turns them into numbers only where a rule needs them.
 * Sizes are corrected when a box loses focus (OnLeave) and again at OK (Accept), which limits all
 * three values, writes the limited ones back and raises them for WMV only in `out`. The dialog
 * must copy the control texts in with SetText before each event method and show Text afterwards,
 * since the model never sees the controls. The static helpers build the output path, list the
 * numbered frames beside a BMP output and add the owner's write bit to them.
 */
#include "exportcontrol/savedialog/MediaSaveModel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "exportcontrol/savedialog/MediaType.h"

namespace exportcontrol {

namespace {
// strtol reads only leading digits, so "" or "abc" give 0 and "12x" gives 12; the ±100000 clamp
// keeps the long inside int before any range limit, e.g. "9999999" becomes 100000 and LimitSize
// then makes it 999.
int Number(const std::string& text) {
    long v = std::strtol(text.c_str(), nullptr, 10);
    return v > 100000 ? 100000 : v < -100000 ? -100000 : static_cast<int>(v);
}

struct PathParts {
    std::string folder, name, extension;
};
// Splits at the last '/' or '\'; a path with no separator has an empty folder, and a separator at
// index 0 keeps "/" as the folder. The extension is taken after the last dot of the file part
// only, without the dot: "/x.avi" gives "/", "x", "avi", and "/tmp/a.b/clip" gives "/tmp/a.b",
// "clip", "".
PathParts Split(const std::string& path) {
    PathParts p;
    const size_t slash = path.find_last_of("/\\");
    p.folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (p.folder.empty() && slash == 0) p.folder = "/";
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (dot != std::string::npos) {
        p.extension = file.substr(dot + 1);
        file.resize(dot);
    }
    p.name = file;
    return p;
}
// WMV takes a size of 256 and a rate of 15 at least.
int Raised(short type, CMediaSaveModel::Box box, int value) {
    // Only WMV is raised: the rate to at least 15, both size boxes to at least 256, so a WMV width
    // of 128 becomes 256 while a rate of 30 stays.
    if (type != kMediaWmv) return value;
    return std::max(value, box == CMediaSaveModel::kRate ? 15 : 256);
}
}  // namespace

// Takes the type of the filter's preselected entry so EditsShown and CopyText match the list as
// first shown.
CMediaSaveModel::CMediaSaveModel(SaveFilter filter) : m_filter(std::move(filter)) {
    SelectPosition(m_filter.position);
}

bool CMediaSaveModel::RefusesChar(unsigned ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

void CMediaSaveModel::OnKeyRelease(Box box) {
    // The rate box never becomes the last edited one, so keep-square only ever copies between
    // width and height.
    if (box == kRate) return;
    m_lastEdited = box;
    if (m_keepSquare) m_text[box == kWidth ? kHeight : kWidth] = m_text[box];
}

void CMediaSaveModel::OnLeave(Box box) {
    if (box == kRate) return;
    // Text with no number reads as 0, so an empty or cleared box becomes "16" and "1500" becomes
    // "999"; values from 16 to 999 keep their text as typed, e.g. "050".
    const int v = Number(m_text[box]);
    if (v <= 15) m_text[box] = "16";
    else if (v >= 1000) m_text[box] = "999";
    if (m_keepSquare) m_text[box == kWidth ? kHeight : kWidth] = m_text[box];
}

void CMediaSaveModel::ToggleKeepSquare() {
    m_keepSquare = !m_keepSquare;
    // m_lastEdited starts as kWidth, so checking keep-square before any key copies width into
    // height.
    if (m_keepSquare) m_text[m_lastEdited == kWidth ? kHeight : kWidth] = m_text[m_lastEdited];
}

void CMediaSaveModel::SetDefaults() {
    m_text[kWidth] = "128";
    m_text[kHeight] = "128";
    m_text[kRate] = "15";
}

void CMediaSaveModel::SelectPosition(int position) {
    // A position whose type is 0 leaves the previous type in force.
    if (short t = m_filter.TypeAt(position)) m_type = t;
}

// A type of 0 also shows the edit boxes.
bool CMediaSaveModel::EditsShown() const { return m_type != kMediaWav && m_type != kMediaWmv; }

std::string CMediaSaveModel::CopyText(Box box) const {
    const int value = Number(m_text[box]);
    // Follows the same chain as Accept, limit and then raise: with WMV a box holding "128" shows
    // "256", and a rate of "0" shows "60".
    return std::to_string(Raised(m_type, box, box == kRate ? LimitRate(value) : LimitSize(value)));
}

int CMediaSaveModel::LimitSize(int value) { return std::clamp(value, 16, 999); }

// Out of range becomes 60, not the nearest bound: 0 gives 60 and 75 gives 60.
int CMediaSaveModel::LimitRate(int value) { return value < 1 || value > 60 ? 60 : value; }

// The boxes get the limited values but not the WMV-raised ones, so they keep what the user can
// edit. The folder returned comes from Split and may be "" or "/".
std::string CMediaSaveModel::Accept(const std::string& chosen, MediaOutput& out) {
    out.width = LimitSize(Number(m_text[kWidth]));
    out.height = LimitSize(Number(m_text[kHeight]));
    out.fps = LimitRate(Number(m_text[kRate]));
    m_text[kWidth] = std::to_string(out.width);
    m_text[kHeight] = std::to_string(out.height);
    m_text[kRate] = std::to_string(out.fps);
    out.width = Raised(m_type, kWidth, out.width);
    out.height = Raised(m_type, kHeight, out.height);
    out.fps = Raised(m_type, kRate, out.fps);
    out.mediaType = m_type;
    out.outputPath = OutputPath(m_type, chosen);
    return Split(chosen).folder;
}

const char* CMediaSaveModel::Extension(short type) {
    switch (type) {
    case kMediaWav: return "wav";
    case kMediaBmp: return "bmp";
    case kMediaGif: return "gif";
    case kMediaAvi: return "avi";
    case kMediaWmv: return "wmv";
    case kMediaRealMedia: return "rm";
    case kMediaMov: return "mov";
    default: return "";
    }
}

std::string CMediaSaveModel::OutputPath(short type, const std::string& chosen) {
    const PathParts p = Split(chosen);
    // A root folder "/" is dropped so the join does not give "//": "/clip.avi" with WAV gives
    // "/clip.wav".
    std::string folder = p.folder == "/" ? std::string() : p.folder;
    return folder + "/" + p.name + "." + Extension(type);
}

// The length test comes first: name, four digits, a dot and the extension. For "/out/clip.bmp" it
// accepts "CLIP0001.BMP" but not "clip01.bmp" or "clip00001.bmp". An empty folder means the
// current directory; a folder that cannot be opened gives an empty list.
std::vector<std::string> CMediaSaveModel::FindSequence(const std::string& path) {
    const PathParts p = Split(path);
    std::vector<std::string> found;
    DIR* dir = opendir(p.folder.empty() ? "." : p.folder.c_str());
    if (!dir) return found;
    const size_t n = p.name.size();
    while (dirent* e = readdir(dir)) {
        const std::string file = e->d_name;
        if (file.size() != n + 4 + 1 + p.extension.size()) continue;
        if (strncasecmp(file.c_str(), p.name.c_str(), n) != 0) continue;
        if (!std::all_of(file.begin() + long(n), file.begin() + long(n) + 4, [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (file[n + 4] != '.' || strcasecmp(file.c_str() + n + 5, p.extension.c_str()) != 0) continue;
        struct stat st {};
        // With AT_SYMLINK_NOFOLLOW a link is judged as itself, not its target; entries whose stat
        // fails are skipped too.
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
        found.push_back(file);
    }
    closedir(dir);
    // Sorted bytewise, so the order follows the exact case of the names.
    std::sort(found.begin(), found.end());
    return found;
}

void CMediaSaveModel::ResetAttributes(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // O_NOFOLLOW makes opening a link fail, so it is skipped; O_NONBLOCK keeps the open of a
        // FIFO from waiting.
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // The type check and the chmod both use the opened descriptor, so the file checked is the
        // file changed; existing permission bits are kept and failures are ignored.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
        close(fd);
    }
}

}  // namespace exportcontrol
