// What the controller map asks of its window "Continuous Controllers Mapping "
// (ControllerMappingWindow): learn mode fills the row being edited, a loaded or emptied map
// is redrawn, and the "Activate CC Mapping" box follows the switch. The
// window derives from it and registers while it exists; learn mode and the
// switch reach it with open(), which builds it hidden (the start-up wiring
// installs the maker), so its opening loads the default map first.
#pragma once
#include "core/Views.h"

#include <cstdint>
#include <string>

class ControllerMappingView : public RegisteredView<ControllerMappingView> {
public:
    virtual ~ControllerMappingView() = default;
    // Controller number n into the row being edited (editedRow); -1 is ignored.
    virtual void CntNo_Click(int32_t n) { (void)n; }
    // Channel from the last two characters of text ("05" is channel 5, shown
    // as 5, stored as 4) into the row being edited; a number 0 is ignored.
    virtual void ChNo_Click(const std::string& text) { (void)text; }
    // Rewrites the 24 grid rows from the map.
    virtual void showMap() {}
    // Ticks or unticks the box Check1 "Activate CC Mapping".
    virtual void setCheck1(bool on) { (void)on; }
};
