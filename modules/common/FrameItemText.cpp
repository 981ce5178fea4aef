/*
 * Splits a frame album's item text into fields and checks them in a fixed order: separator, field
 * count, folder, the three names, then the image type. The first failure is reported both as a
 * problem code and as a one-line reason. The remaining fields only take defaults.
 */
#include "modules/common/FrameItemText.h"

#include <cstdlib>

#include "common/JoinedRecord.h"
#include "modules/common/PlainName.h"

namespace modules {

namespace {

const common::JoinedRecordFormat& FrameItemFormat() {
    static const common::JoinedRecordFormat format({"Thumbnail", "Name", "Content", "Rgn", "Mask", "Image", "FontFace",
                                                    "FontSize", "FontStyle", "Background", "Foreground", "Transparent",
                                                    "Link", "Folder"});
    return format;
}

// Empty text gives the fallback; other text goes through strtol, so "12pt" gives 12 but "abc"
// gives 0, not the fallback.
long Number(const std::string& text, long fallback) {
    if (text.empty()) return fallback;
    return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

std::optional<FrameItemText> ParseFrameItemText(std::string_view text, FrameItemProblem* problem, std::string* error) {
    auto refuse = [&](FrameItemProblem p, const std::string& why) -> std::optional<FrameItemText> {
        if (problem) *problem = p;
        if (error) *error = why;
        return std::nullopt;
    };
    // Set first, so a success leaves None.
    if (problem) *problem = FrameItemProblem::None;
    // Checked before splitting, so a text with no "||" reports NoSeparator rather than FieldCount.
    if (text.find(common::kJoinedRecordSeparator) == std::string_view::npos)
        return refuse(FrameItemProblem::NoSeparator, "the frame item text holds no \"||\"");
    std::string why;
    auto fields = FrameItemFormat().Split(text, &why);
    if (!fields) return refuse(FrameItemProblem::FieldCount, why);
    const std::vector<std::string>& f = *fields;
    FrameItemText frame;
    frame.thumbnail = f[0];
    frame.name = f[1];
    frame.folder = f[13];
    if (frame.folder.empty()) return refuse(FrameItemProblem::NoFolder, "the frame has no folder");
    const std::pair<FrameItemProblem, const char*> names[] = {
        {FrameItemProblem::NoLayout, "layout"}, {FrameItemProblem::NoRegion, "window shape"},
        {FrameItemProblem::NoMask, "mask"}};
    std::string* targets[] = {&frame.layout, &frame.region, &frame.mask};
    // Checks layout, region and mask in that order; the first name IsPlainName refuses decides the
    // problem.
    for (size_t i = 0; i < 3; ++i) {
        if (!IsPlainName(f[2 + i]))
            return refuse(names[i].first,
                          std::string("the frame's ") + names[i].second + " \"" + f[2 + i] + "\" is not a plain file name");
        *targets[i] = f[2 + i];
    }
    if (!f[5].empty()) frame.imageType = f[5];
    // Runs even when field 5 was empty, on the ".jpg" default.
    if (!IsImageType(frame.imageType))
        return refuse(FrameItemProblem::BadImageType, "the image type \"" + frame.imageType + "\" is not like \".jpg\"");
    if (!f[6].empty()) frame.fontFace = f[6];
    frame.fontSize = int(Number(f[7], 12));
    frame.fontStyle = int(Number(f[8], 0));
    frame.background = Number(f[9], 0);
    frame.foreground = Number(f[10], 65536);
    frame.transparent = int(Number(f[11], 1));
    // The link is copied as given, with no name check.
    frame.link = f[12];
    return frame;
}

}  // namespace modules
