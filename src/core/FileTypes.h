// The eight document types of the program. Their names are the filters of the
// file dialogs; resources/ carries the matching desktop MIME description.
#pragma once
#include <array>
#include <string>

namespace FileTypes {

struct DocType {
    const char* Name;        // "application/kuvocube kcx": the dialogs' filter
    const char* Extensions;  // without the point
    const char* MacType;     // classic type code, or ""
    const char* MacCreator;  // classic creator code
    const char* Mime;        // the desktop MIME type name of the same files
};

// In the order they are registered.
extern const std::array<DocType, 8> All;

extern const DocType& userDataType;
extern const DocType& libraryType;
extern const DocType& effectTemplateType;
extern const DocType& ampTemplateType;
extern const DocType& delayTemplateType;
extern const DocType& reverbTemplateType;
extern const DocType& controllerMapType;
extern const DocType& sysexType;

// The type of that name, or nullptr (the drum-beat and filter-step template
// filters name no registered type).
const DocType* byName(const std::string& name);

}  // namespace FileTypes
