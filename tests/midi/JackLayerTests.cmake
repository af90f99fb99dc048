# The JACK layer's own tests (midi/JackMidi.h, midi/ByteRing.h): standard C++
# and GoogleTest, no Qt, so that the ThreadSanitizer tree (KCUBE_TSAN) builds
# them too. kcube_add_jack_layer_test(NAME sources... [SERVER]): one program,
# one ctest entry; SERVER for those that need a JACK server (skipped without
# one, label "jack", as kcube_needs_jack gives the others).
function(kcube_add_jack_layer_test name)
  cmake_parse_arguments(T "SERVER" "" "" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/tools/jackprobe)
  target_link_libraries(${name} PRIVATE kcube_jackmidi GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set(env "")
  if(KCUBE_TSAN)
    # A race ends the program at once with a failure, never a pass.
    set(env "TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
  if(T_SERVER)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/midi/JackTestMain.cpp)
    # JackTestMain.cpp watches the server through tools/jackprobe's --watch.
    target_compile_definitions(${name} PRIVATE KCUBE_TEST_NEEDS_JACK KCUBE_JACK_PROBE="$<TARGET_FILE:kcube-jack-probe>")
    add_dependencies(${name} kcube-jack-probe)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS jack RESOURCE_LOCK kcube_jack_unit TIMEOUT 1800)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
endfunction()
