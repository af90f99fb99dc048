# The main window's knob on a display, beside its floor: it needs the Qt layer
# and makes the application object itself, so it has its own main.
if(TARGET kcube_ui)
  add_executable(bench_editor ${CMAKE_CURRENT_LIST_DIR}/bench_editor.cpp)
  target_link_libraries(bench_editor PRIVATE kcube_ui)
endif()
