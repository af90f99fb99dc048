// The slots that a stopped transfer's status line names: "U-07", "U-42 to
// U-99", in the slot it stopped at and in those that may not hold what they
// should. The bank's letter is given ('U' or 'F').
#pragma once
#include <regex>
#include <set>
#include <string>

namespace namedslots {

inline std::set<int> slotsNamedIn(const std::string& status, char bank = 'U') {
    std::set<int> named;
    const std::regex slot(std::string(1, bank) + R"(-(\d\d)( to )" + std::string(1, bank) + R"(-(\d\d))?)");
    for (std::sregex_iterator i(status.begin(), status.end(), slot), end; i != end; ++i) {
        const int first = std::stoi((*i)[1]);
        const int last = (*i)[3].matched ? std::stoi((*i)[3]) : first;
        for (int n = first; n <= last; ++n) named.insert(n);
    }
    return named;
}

}  // namespace namedslots
