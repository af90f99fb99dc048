# The ThreadSanitizer tree (KCUBE_TSAN, build-tsan/): the JACK layer alone,
# no Qt, and its own tests, built with -fsanitize=thread so that a data race
# between the owner, the client's thread, its process thread and libjack's
# notification thread fails the test that shows it.
#   CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKCUBE_TSAN=ON
#   ctest --test-dir build-tsan -LE jack; scripts/with-jack-server LOG ctest --test-dir build-tsan -L jack
add_compile_options(-Wall -Wextra -fsanitize=thread -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=thread)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
enable_testing()

add_library(kcube_jackmidi STATIC ${PROJECT_SOURCE_DIR}/src/midi/JackMidi.cpp)
target_include_directories(kcube_jackmidi PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kcube_jackmidi PUBLIC PkgConfig::JACK Threads::Threads)

# The server's watch of the tests that need one (tests/support/JackServer.h).
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/jackprobe tools/jackprobe)
include(${PROJECT_SOURCE_DIR}/tests/midi/JackLayerTests.cmake)
kcube_add_jack_layer_test(test_byte_ring ${PROJECT_SOURCE_DIR}/tests/midi/test_byte_ring.cpp)
kcube_add_jack_layer_test(test_midi_jack_threads ${PROJECT_SOURCE_DIR}/tests/midi/test_jack_threads.cpp SERVER)
