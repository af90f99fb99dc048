/*
 * Holds the table of document types, gives each row a named reference and looks rows up by filter
 * name.
 */
#include "core/FileTypes.h"

namespace FileTypes {

const std::array<DocType, 8> All = {{
    {"application/kuvocube kcx", "kcx", "????", "QT80", "application/x-kuvocube-kcx"},
    {"application/kuvocube kcl", "kcl", "????", "BR81", "application/x-kuvocube-kcl"},
    {"application/kuvocube kcf", "kcf", "", "BR82", "application/x-kuvocube-kcf"},
    {"application/kuvocube kca", "kca", "", "BR83", "application/x-kuvocube-kca"},
    {"application/kuvocube kcd", "kcd", "", "BR84", "application/x-kuvocube-kcd"},
    {"application/kuvocube kcr", "kcr", "", "BR85", "application/x-kuvocube-kcr"},
    {"application/kuvocube ccm", "ccm", "", "BR87", "application/x-kuvocube-ccm"},
    {"application/kuvocube syx", "syx", "", "BR88", "application/x-kuvocube-syx"},
}};

// These references go by position: a row moved or inserted in All would silently give them another
// type.
const DocType& userDataType = All[0];
const DocType& libraryType = All[1];
const DocType& effectTemplateType = All[2];
const DocType& ampTemplateType = All[3];
const DocType& delayTemplateType = All[4];
const DocType& reverbTemplateType = All[5];
const DocType& controllerMapType = All[6];
const DocType& sysexType = All[7];

// The whole name must match, case included: "application/kuvocube kcl" finds the second row, "kcl"
// gives nullptr. The result points into All, so the caller must not free it.
const DocType* byName(const std::string& name) {
    for (const auto& t : All)
        if (name == t.Name) return &t;
    return nullptr;
}

}  // namespace FileTypes
