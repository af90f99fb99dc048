// Writes every filled cell of the label and name tables, one line each:
// table name, index (row then value for two-dimensional tables), text or
// number, separated by tabs, in table order and index order.
#pragma once

#include <ostream>

namespace LabelDump {

// Builds the tables (as start-up does) and writes them to out.
void dumpAll(std::ostream& out);

}  // namespace LabelDump
