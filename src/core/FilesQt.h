// The Qt side of Files; the rest of the module is in core/Files.h.
// The platform's open and save dialogs behind Files::FileDialogs.
#pragma once
#include "core/Files.h"

class QWidget;

namespace Files {

class QtFileDialogs : public FileDialogs {
public:
    std::optional<std::string> askOpen(const std::string& title, const std::string& filter,
                                       const std::string& extension) override;
    std::optional<std::string> askSave(const std::string& title, const std::string& filter,
                                       const std::string& extension) override;
    bool confirmReplace(const std::string& path) override;
};

// Installs the Qt dialogs for showFileDialog; call once after the QApplication exists.
void useQtDialogs();

}  // namespace Files
