// The editor's web page, which Help > "Editor Web Page" opens in the user's
// web browser. The opener can be replaced, so that tests open no browser.
#pragma once
#include <functional>
#include <string>

namespace EditorWebPage {

// The page's address.
std::string address();

// Shows an address in the browser.
using Opener = std::function<void(const std::string& address)>;
// Replaces the opener; an empty one puts the browser back.
void setOpener(Opener opener);

// Opens the editor's web page.
void open();

}  // namespace EditorWebPage
