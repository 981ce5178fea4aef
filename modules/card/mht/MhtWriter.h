#pragma once
// A web archive (MHTML, RFC 2557) of a page and the files it shows. The message headers
// and the page part's headers come from the installation's header file (boundary
// "----=_NextPart_Parlamo"); the page follows as quoted-printable text, then every other
// file as a base64 part (lines of 76) with the Content-Location it is given (the card names
// each part by its own file name) and the Content-ID the page names it by.
#include <string>
#include <vector>

namespace card::mht {

constexpr const char* kMhtBoundaryLine = "------=_NextPart_Parlamo";

struct MhtPart {
    std::string path;  // the file
    std::string url;   // its Content-Location
    std::string contentId;  // its Content-ID (without the angle brackets); may be empty
};

// The Content-Type of a part by its extension (case ignored): image/jpeg, image/gif,
// image/bmp, image/png, video/avi, audio/mid, else application/octet-stream.
std::string MhtContentType(const std::string& path);

// Writes the archive of `page` and `parts` to `outPath` through a temporary file beside
// it: on any failure (the header file missing too) the earlier file stays as it was.
// False with a one-line reason in `error`.
bool WriteMht(const std::string& headerPath, const std::string& page, const std::vector<MhtPart>& parts,
              const std::string& outPath, std::string* error = nullptr);

}  // namespace card::mht
