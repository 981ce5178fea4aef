#pragma once
// The rules of the media save dialog's panel, without windows: the width, height and rate
// boxes with their corrections, keep-square, the type of the selected list position, the
// values taken at OK, the output path and the numbered frames an export would overwrite.
// The dialog copies texts between this model and its controls.
#include <string>
#include <vector>

#include "exportcontrol/savedialog/MediaOutput.h"
#include "exportcontrol/savedialog/SaveFilter.h"

namespace exportcontrol {

class CMediaSaveModel {
public:
    enum Box { kWidth = 0, kHeight = 1, kRate = 2 };

    explicit CMediaSaveModel(SaveFilter filter);

    // Letters (a to z, A to Z) are refused in every number box.
    static bool RefusesChar(unsigned ch);

    const std::string& Text(Box box) const { return m_text[box]; }
    void SetText(Box box, const std::string& text) { m_text[box] = text; }
    // A key was released in a box: it becomes the last edited one and, with keep-square
    // on, the other size box takes its text.
    void OnKeyRelease(Box box);
    // A size box lost the focus: 15 or less becomes 16, 1000 or more 999; with keep-square
    // on, the other box takes the same text.
    void OnLeave(Box box);
    bool KeepSquare() const { return m_keepSquare; }
    // Toggles keep-square; when it becomes checked the last edited box's text is copied
    // into the other one.
    void ToggleKeepSquare();
    // The default-values button: 128, 128, 15.
    void SetDefaults();

    // The selected list position (from 1) decides the media type.
    void SelectPosition(int position);
    short MediaType() const { return m_type; }
    const SaveFilter& Filter() const { return m_filter; }
    // WAV and WMV show read-only copies of the values; BMP, AVI and RealMedia the boxes.
    bool EditsShown() const;
    // What a read-only copy shows: the value OK takes from the box (for WMV the raised one).
    std::string CopyText(Box box) const;

    // OK: the values limited (size 16 to 999, rate 60 when outside 1 to 60) are written back
    // into the boxes and into `out` with the media type and the output path; WMV then
    // raises the size to 256 and the rate to 15 at least (the boxes keep their texts).
    // `chosen` is the path the dialog accepted. Answers the folder for DefaultPath.
    std::string Accept(const std::string& chosen, MediaOutput& out);

    static int LimitSize(int value);
    static int LimitRate(int value);
    // folder + "/" + name without extension + the type's extension.
    static std::string OutputPath(short type, const std::string& chosen);
    static const char* Extension(short type);  // "wav", "bmp", ...; "" for others
    // The files "<name>dddd.<ext>" (exactly four decimal digits, names compared without
    // regard to case) in the folder of `path`, name and extension taken from `path`; sorted.
    static std::vector<std::string> FindSequence(const std::string& path);
    // Adds the owner's write bit to each regular file (links are not followed).
    static void ResetAttributes(const std::string& folder, const std::vector<std::string>& names);

private:
    SaveFilter m_filter;
    short m_type = 0;
    std::string m_text[3] = {"128", "128", "15"};
    bool m_keepSquare = false;
    Box m_lastEdited = kWidth;
};

}  // namespace exportcontrol
