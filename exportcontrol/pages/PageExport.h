#pragma once
// Web pages that carry a talking head: a template filled with the container of the
// model and script and with the player settings.
#include "exportcontrol/pages/PageFill.h"

#include <string>

namespace exportcontrol::pages {

// What a page is made from: the model and script paths, the player settings (their
// model and script names are taken from the paths) and the folder of the templates.
struct PageInputs {
    std::string tjmPath;
    std::string tpsPath;
    PageSettings settings;
    std::string installFolder;
};

// Folder (up to and including the last '/' or '\') and name of a path. Without a
// separator and with `useInstallFolder`, the folder is `installFolder` with a '/'.
void SplitFolderAndName(const std::string& path, std::string& folder, std::string& name, bool useInstallFolder,
                        const std::string& installFolder = {});

// Writes the text to a new or replaced file (through a temporary file beside it that
// replaces the old one only when complete; not flushed: a page is made again at will).
bool WriteTextFile(const std::string& text, const std::string& path, std::string* error = nullptr);

// Fills the template (a bare name is taken from the install folder) into `page`. With
// `copyFiles` the model and the slim script are put beside the page. False when the
// template and the page are the same file, or when no page (or copy) was written.
bool ExportHTML(const PageInputs& in, const std::string& templatePath, const std::string& page, bool copyFiles,
                std::string* error = nullptr);

// The mail preview page: type 1 from "mhtml.htm", others from "atthtml.htm"; types 3 and
// 4 (packages) have none.
bool ExportPreviewMail(const PageInputs& in, int type, const std::string& preview, std::string* error = nullptr);

// Fills `templateName` from the install folder with the container text `encoded`: the
// page text, with every "%1" and (when `scriptLines`) every "%script" replaced. Written
// through `page`, which holds the result afterwards.
bool BuildPage(const PageInputs& in, const std::string& templateName, const std::string& page,
               const std::string& encoded, bool scriptLines, std::string& text, std::string* error = nullptr);

}  // namespace exportcontrol::pages
