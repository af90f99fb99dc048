kcube_add_fuzzer(fuzz_templates ${CMAKE_CURRENT_LIST_DIR}/fuzz_templates.cpp)
