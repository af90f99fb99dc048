// WebPages: the editor's pages on the web, opened in the user's browser from
// the Help menus of the main and the library window.
#pragma once
#include <functional>
#include <string>

namespace WebPages {

// The web host of the pages (scheme and host, no trailing "/").
inline constexpr const char* kHost = "https://www.example.com";
// The paths of the editor's web page and of its on-line help.
inline constexpr const char* kEditorPage = "/kuvocube";
inline constexpr const char* kOnlineHelp = "/kuvocube/help";

// Shows an address in the user's browser and answers whether a browser took
// it. The start-up sets it (Wiring::connectWindows); while it is empty
// nothing opens. Tests put a recorder in its place.
extern std::function<bool(const std::string& url)> openUrl;

// Opens kHost + path. A page no browser takes is told on the main window's
// status line ("Web page not opened: " and the address): the library window,
// whose Help menu opens a page too, has no status line of its own.
void Open(const std::string& path);

}  // namespace WebPages
