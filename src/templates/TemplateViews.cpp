/*
 * Holds one factory per kind number in a single static table and calls it at each lookup, keeping
 * no window pointer of its own. The scoped object swaps one slot of that table and restores it
 * when it ends, so scopes nested on the same kind must end in reverse order.
 */
#include "templates/TemplateViews.h"

#include "core/App.h"

#include <array>

namespace TemplateViews {

namespace {

constexpr std::size_t kKinds = TemplateStore::kKindNumbers;

std::array<Factory, kKinds>& factories() {
    static std::array<Factory, kKinds> f;
    return f;
}

bool inRange(TemplateKind kind) { return TemplateStore::numberOf(kind) < kKinds; }

}  // namespace

void setFactory(TemplateKind kind, Factory factory) {
    if (inRange(kind)) factories()[TemplateStore::numberOf(kind)] = std::move(factory);
}

Factory factory(TemplateKind kind) {
    return inRange(kind) ? factories()[TemplateStore::numberOf(kind)] : Factory();
}

void clearFactories() {
    for (auto& f : factories()) f = nullptr;
}

TemplateView* get(TemplateKind kind) {
    static TemplateView nothing;
    if (!inRange(kind) || App::isQuitting()) return &nothing;
    const Factory& make = factories()[TemplateStore::numberOf(kind)];
    if (!make) return &nothing;
    TemplateView* view = make();
    return view ? view : &nothing;
}

}  // namespace TemplateViews

// The old factory is read in the initialiser list, before the body overwrites its slot.
ScopedTemplateView::ScopedTemplateView(TemplateKind kind, TemplateView& view)
    : kind_(kind), previous_(TemplateViews::factory(kind)) {
    TemplateViews::setFactory(kind, [&view]() -> TemplateView* { return &view; });
}

ScopedTemplateView::~ScopedTemplateView() { TemplateViews::setFactory(kind_, std::move(previous_)); }
