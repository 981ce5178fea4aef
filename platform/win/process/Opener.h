#pragma once
// Handing documents, pages and web addresses to the desktop: xdg-open, or the browser
// command that the registry stand-in names for ".htm" files. Programs are started with an
// argument vector (StartProcess), never through a shell.
#include <string>

namespace platform::win {

// Opens a document with the desktop's handler (xdg-open). A ".url" file (any case) opens
// the address it holds instead. The child is reaped in the background.
bool OpenDocument(const std::string& path, std::string* error = nullptr);
// Opens a web address (http, https, ftp or mailto) through xdg-open.
bool OpenUrl(const std::string& url, std::string* error = nullptr);
// The address of an Internet shortcut file: "URL=" of its [InternetShortcut] section.
// False with a one-line reason when the file cannot be read, has no address, or the
// address is not one OpenUrl takes.
bool ReadUrlFile(const std::string& path, std::string* url, std::string* error = nullptr);
// Opens a page in the browser: the open command of the ".htm" file type in the registry
// stand-in (HKEY_CLASSES_ROOT ".htm" -> type -> "<type>\shell\open\command") when it has a
// "%1" token, each such token replaced by the page; otherwise, or when that program cannot
// be started, the page through xdg-open.
bool OpenInBrowser(const std::string& page, std::string* error = nullptr);
// The desktop file of the program the desktop opens `mimeType` with (what
// "xdg-mime query default" answers: "x-scheme-handler/mailto", "message/rfc822", ...), or
// empty when there is none or it cannot be asked.
std::string DefaultHandler(const std::string& mimeType);

}  // namespace platform::win
