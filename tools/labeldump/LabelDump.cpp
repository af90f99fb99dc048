#include "LabelDump.h"

#include "controls/CNtMapModule.h"
#include "controls/Labels_Module.h"
#include "core/A____A.h"
#include "protocol/Vorn_Functions.h"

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
    Vorn_Functions::Fill_Labels();
    Labels_Module::LoadLabels();

    texts2(out, "LBLS", Labels_Module::LBLS);
    texts2(out, "LBLM", Labels_Module::LBLM);
    texts(out, "Lab_FXPd", Labels_Module::Lab_FXPd);
    texts(out, "lab_AMd", A____A::lab_AMd);
    texts(out, "lab_FXd", A____A::lab_FXd);
    texts(out, "lab_TB", A____A::lab_TB);
    texts2(out, "lab_SAM", A____A::lab_SAM);
    texts2(out, "lab_SAMS", A____A::lab_SAMS);
    numbers(out, "SeqMap", A____A::SeqMap, A____A::SeqMap.size());
    texts(out, "CCCol", CNtMapModule::CCCol);
    texts(out, "SndLab", Vorn_Functions::SndLab);

    // Targets are filled where they have a label.
    std::size_t targets = 0;
    while (targets < Vorn_Functions::SndLab.size() && !Vorn_Functions::SndLab[targets].empty()) ++targets;
    numbers(out, "SP_Inx", CNtMapModule::SP_Inx, targets);
    numbers(out, "SP_Min", CNtMapModule::SP_Min, targets);
    numbers(out, "SP_Max", CNtMapModule::SP_Max, targets);
}

}  // namespace LabelDump
