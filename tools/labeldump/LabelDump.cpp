/*
 * Prints the label and name tables as tab-separated lines. dumpAll first has the tables filled,
 * then hands each one to a template that walks it in index order. Text tables skip empty cells,
 * while number tables stop at a count given by the caller.
 */
#include "LabelDump.h"

#include "controls/ControllerMapTables.h"
#include "controls/ValueLabels.h"
#include "drumseq/DrumBeat.h"
#include "protocol/UnitCodes.h"

#include <string>

namespace LabelDump {

namespace {

template <typename Table>
void writeTexts(std::ostream& out, const char* name, const Table& t) {
    // The index written is the cell's place in the table, not a running line number: with cells 0
    // and 2 filled and 1 empty, the lines carry 0 and 2.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!t[i].empty()) out << name << '\t' << i << '\t' << t[i] << '\n';
}

template <typename Table>
void writeTextGrid(std::ostream& out, const char* name, const Table& t) {
    for (std::size_t r = 0; r < t.size(); ++r)
        for (std::size_t v = 0; v < t[r].size(); ++v)
            if (!t[r][v].empty()) out << name << '\t' << r << '\t' << v << '\t' << t[r][v] << '\n';
}

// A number cell has no empty state: the cells that belong to a filled
// entry (count) are written, zeros included.
template <typename Table>
void writeNumbers(std::ostream& out, const char* name, const Table& t, std::size_t count) {
    // The second bound keeps a count above the table's size from reading past its end.
    for (std::size_t i = 0; i < count && i < t.size(); ++i)
        out << name << '\t' << i << '\t' << t[i] << '\n';
}

}  // namespace

void dumpAll(std::ostream& out) {
    UnitCodes::fillNameTables();
    ValueLabels::LoadLabels();

    writeTextGrid(out, "presetValueTexts", ValueLabels::presetValueTexts());
    writeTextGrid(out, "globalValueTexts", ValueLabels::globalValueTexts());
    writeTexts(out, "pedalTargetDescriptions", ValueLabels::pedalTargetDescriptions());
    writeTexts(out, "ampModelDescriptions", ValueLabels::ampModelDescriptions());
    writeTexts(out, "effectTypeDescriptions", ValueLabels::effectTypeDescriptions());
    writeTexts(out, "drumTimeBaseNames", UnitCodes::drumTimeBaseNames());
    writeTextGrid(out, "drumSampleNames", UnitCodes::drumSampleNames());
    writeTextGrid(out, "drumSampleCodes", UnitCodes::drumSampleCodes());
    writeNumbers(out, "drumLevelToRow", DrumBeat::kLevelRows, DrumBeat::kLevelRows.size());
    writeTexts(out, "controllerNames", ControllerMapTables::controllerNames());
    writeTexts(out, "targetLabels", UnitCodes::targetLabels());

    // Targets are filled where they have a label.
    std::size_t targets = 0;
    // Counts the unbroken run of labels from index 0: labels at 0, 1 and 3 would give 2. The three
    // number tables below share this count, so their lines cover the same targets.
    const auto& labels = UnitCodes::targetLabels();
    while (targets < labels.size() && !labels[targets].empty()) ++targets;
    writeNumbers(out, "targetParameters", ControllerMapTables::targetParameters(), targets);
    writeNumbers(out, "targetMinimums", ControllerMapTables::targetMinimums(), targets);
    writeNumbers(out, "targetMaximums", ControllerMapTables::targetMaximums(), targets);
}

}  // namespace LabelDump
