/*
 * Joins kHost and a path into one address, hands it to openUrl and reports a refusal on the status
 * line.
 */
#include "editor/WebPages.h"

#include "core/Views.h"

namespace WebPages {

std::function<bool(const std::string& url)> openUrl;

void Open(const std::string& path) {
    if (!openUrl) return;
    const std::string url = kHost + path;
    if (!openUrl(url)) StatusView::get()->setStatus("Web page not opened: " + url);
}

}  // namespace WebPages
