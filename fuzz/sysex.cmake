kcube_add_fuzzer(fuzz_sysex ${CMAKE_CURRENT_LIST_DIR}/fuzz_sysex.cpp)
