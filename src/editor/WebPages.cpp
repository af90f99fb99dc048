#include "editor/WebPages.h"

namespace WebPages {

std::function<void(const std::string& url)> openUrl;

void Open(const std::string& path) {
    if (openUrl) openUrl(kHost + path);
}

}  // namespace WebPages
