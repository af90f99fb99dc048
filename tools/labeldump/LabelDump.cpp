#include "LabelDump.h"

#include "controls/ControllerMapTables.h"
#include "controls/ValueLabels.h"
#include "core/State.h"
#include "protocol/UnitCodes.h"

#include <string>

namespace LabelDump {

namespace {

template <typename Table>
void texts(std::ostream& out, const char* name, const Table& t) {
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!t[i].empty()) out << name << '\t' << i << '\t' << t[i] << '\n';
}

template <typename Table>
void texts2(std::ostream& out, const char* name, const Table& t) {
    for (std::size_t r = 0; r < t.size(); ++r)
        for (std::size_t v = 0; v < t[r].size(); ++v)
            if (!t[r][v].empty()) out << name << '\t' << r << '\t' << v << '\t' << t[r][v] << '\n';
}

// A number cell has no empty state: the cells that belong to a filled
// entry (count) are written, zeros included.
template <typename Table>
void numbers(std::ostream& out, const char* name, const Table& t, std::size_t count) {
    for (std::size_t i = 0; i < count && i < t.size(); ++i)
        out << name << '\t' << i << '\t' << t[i] << '\n';
}

}  // namespace

void dumpAll(std::ostream& out) {
    UnitCodes::fillNameTables();
    ValueLabels::LoadLabels();

    texts2(out, "presetValueTexts", ValueLabels::presetValueTexts);
    texts2(out, "globalValueTexts", ValueLabels::globalValueTexts);
    texts(out, "pedalTargetDescriptions", ValueLabels::pedalTargetDescriptions);
    texts(out, "ampModelDescriptions", State::ampModelDescriptions);
    texts(out, "effectTypeDescriptions", State::effectTypeDescriptions);
    texts(out, "drumTimeBaseNames", State::drumTimeBaseNames);
    texts2(out, "drumSampleNames", State::drumSampleNames);
    texts2(out, "drumSampleCodes", State::drumSampleCodes);
    numbers(out, "drumLevelToRow", State::drumLevelToRow, State::drumLevelToRow.size());
    texts(out, "controllerNames", ControllerMapTables::controllerNames);
    texts(out, "targetLabels", UnitCodes::targetLabels);

    // Targets are filled where they have a label.
    std::size_t targets = 0;
    while (targets < UnitCodes::targetLabels.size() && !UnitCodes::targetLabels[targets].empty()) ++targets;
    numbers(out, "targetParameters", ControllerMapTables::targetParameters, targets);
    numbers(out, "targetMinimums", ControllerMapTables::targetMinimums, targets);
    numbers(out, "targetMaximums", ControllerMapTables::targetMaximums, targets);
}

}  // namespace LabelDump
