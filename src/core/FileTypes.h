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

extern const DocType& pApplicationkuvocubekcx;
extern const DocType& pApplicationkuvocubekcl;
extern const DocType& pApplicationkuvocubekcf;
extern const DocType& pApplicationkuvocubekca;
extern const DocType& pApplicationkuvocubekcd;
extern const DocType& pApplicationkuvocubekcr;
extern const DocType& pApplicationkuvocubeCcm;
extern const DocType& pApplicationkuvocubeSyx;

// The type of that name, or nullptr (the drum-beat and filter-step template
// filters name no registered type).
const DocType* byName(const std::string& name);

}  // namespace FileTypes
