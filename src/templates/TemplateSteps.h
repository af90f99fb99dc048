// TemplateSteps: how far the entries of a damaged template section are in
// step, that is, each one where the program wrote it (templates/Templates.h,
// loadTemplateFile). A copy made in text mode (each LF byte turned into
// CR LF) or a name made a character longer or shorter in a text editor
// shifts every entry after the damage; what is read from there on is made of
// pieces of two entries.
#pragma once
#include "templates/Templates.h"

#include <cstddef>
#include <string_view>

namespace Templates::Steps {

// Where a copy in text mode put its first CR into body: where every LF of
// body follows a CR, the first of the run of CRs right before its first LF.
// What stood there before the copy may be a CR of the file's own (a value of
// 13 right before a value of 10), so this errs to the early side. npos for
// a body with an LF that no CR comes before, or with no LF at all.
std::size_t textModeCopyAt(std::string_view body);

// The length of the whole entries of kind k at the start of a damaged body
// that are in step. Reading stops at the first entry that shows a shift: a
// control byte (below 32) in its name, where a name typed or made from a
// preset's name has none, or the first CR of a text-mode copy. A value above
// its parameter's range shows a shift only together with a second sign
// after it (another such value, a control byte in a name, a text-mode
// copy), since a shift goes on to the end of the body: an entry that is the
// only one with values out of range is in step, and its values are held to
// their ranges as in a whole section.
std::size_t inStepLength(const KindRow& k, std::string_view body);

}  // namespace Templates::Steps
