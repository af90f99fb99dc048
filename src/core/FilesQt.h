// VTQ_FileM_Module's Qt side; the rest of the module is in core/VTQ_FileM_Module.h.
// The platform's open and save dialogs behind VTQ_FileM_Module::FileDialogs.
#pragma once
#include "core/VTQ_FileM_Module.h"

class QWidget;

namespace VTQ_FileM_Module {

class QtFileDialogs : public FileDialogs {
public:
    std::optional<std::string> askOpen(const std::string& title, const std::string& filter,
                                       const std::string& ext) override;
    std::optional<std::string> askSave(const std::string& title, const std::string& filter,
                                       const std::string& ext) override;
    bool confirmReplace(const std::string& path) override;
};

// Installs the Qt dialogs for ShowMeOpen; call once after the QApplication exists.
void useQtDialogs();

}  // namespace VTQ_FileM_Module
