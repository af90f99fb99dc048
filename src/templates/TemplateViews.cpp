#include "templates/TemplateViews.h"

#include "core/App.h"

#include <array>

namespace TemplateViews {

namespace {

constexpr int32_t kKinds = 10;

std::array<Factory, kKinds>& factories() {
    static std::array<Factory, kKinds> f;
    return f;
}

bool inRange(int32_t kind) { return kind >= 0 && kind < kKinds; }

}  // namespace

void setFactory(int32_t kind, Factory factory) {
    if (inRange(kind)) factories()[static_cast<std::size_t>(kind)] = std::move(factory);
}

Factory factory(int32_t kind) {
    return inRange(kind) ? factories()[static_cast<std::size_t>(kind)] : Factory();
}

void clearFactories() {
    for (auto& f : factories()) f = nullptr;
}

TemplateView* get(int32_t kind) {
    static TemplateView nothing;
    if (!inRange(kind) || App::isQuitting()) return &nothing;
    const Factory& make = factories()[static_cast<std::size_t>(kind)];
    if (!make) return &nothing;
    TemplateView* view = make();
    return view ? view : &nothing;
}

}  // namespace TemplateViews

ScopedTemplateView::ScopedTemplateView(int32_t kind, TemplateView& view)
    : kind_(kind), previous_(TemplateViews::factory(kind)) {
    TemplateViews::setFactory(kind, [&view]() -> TemplateView* { return &view; });
}

ScopedTemplateView::~ScopedTemplateView() { TemplateViews::setFactory(kind_, std::move(previous_)); }
