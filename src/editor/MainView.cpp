/*
 * Hands callers the registered view, or a shared do-nothing one otherwise.
 */
#include "editor/MainView.h"

namespace {
MainView g_nothing;
MainView* g_view = nullptr;
}  // namespace

MainView* MainView::get() { return g_view ? g_view : &g_nothing; }
void MainView::set(MainView* view) { g_view = view; }
