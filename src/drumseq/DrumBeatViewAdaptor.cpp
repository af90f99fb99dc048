#include "drumseq/SeqViewAdaptor.h"

#include "core/Views.h"
#include "drumseq/LDrum_Seq.h"
#include "drumseq/LSeqView.h"

namespace SeqViewAdaptor {

namespace {

constexpr int kListRows = 100;

class Adaptor : public SeqView {
public:
    void DISPLAY_SEQ(const std::string& block) override { LDrum_Seq::DISPLAY_SEQ(block); }
    void setPrGridName(int row, const std::string& name) override {
        if (row < 0 || row >= kListRows) return;
        LSeqView::open()->setPrGridName(row, name);
    }
    void enableEditPaste() override { LSeqView::open()->enableEditPaste(); }
};

Adaptor g_adaptor;

}  // namespace

void install() { SeqView::set(&g_adaptor); }

void uninstall() { SeqView::unset(&g_adaptor); }

}  // namespace SeqViewAdaptor
