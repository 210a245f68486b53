# One folder, one target: vesk_library() in src/<folder>, vesk_test() in tests/<folder>,
# vesk_fuzz() in fuzz/, vesk_benchmark() in benchmarks/.

set(VESK_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address;undefined or thread")

add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wnon-virtual-dtor -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 warns about its own standard headers at -O2 (false positives in std::string and std::vector).
  add_compile_options(-Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-array-bounds -Wno-restrict)
endif()
# mold 1.10 can lay the relocation-read-only segment out so that the loader cannot protect it ("cannot
# apply additional memory protection after relocation"); page-aligned segments avoid that.
add_link_options(-fuse-ld=mold -Wl,-z,separate-loadable-segments)
# Every test is a program of its own: compressed debug information keeps a build folder small. The
# call stacks in the logs (libbacktrace) and gdb read it as they read it plain.
add_link_options(-Wl,--compress-debug-sections=zlib)

if(VESK_SANITIZE)
  list(JOIN VESK_SANITIZE "," _vesk_sanitizers)
  add_compile_options(-fsanitize=${_vesk_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_vesk_sanitizers})
  add_compile_definitions(VESK_SANITIZED=1)
endif()
# Libraries carry the fuzzer's coverage marks too, so that fuzzing is guided inside them.
if(VESK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# vesk_library(<target> DEPS <targets...>): every .cpp below the calling folder.
function(vesk_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vesk_test(<library> [THREADED] [DEPS ...]): one test program for a folder of tests. Each test case
# runs in a process of its own, since singletons have no reset hooks.
add_custom_target(threaded_tests)
function(vesk_test library)
  cmake_parse_arguments(ARG "THREADED" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${library})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${library} test_support ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE VESK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # One label: discovered tests take a single property value here.
  set(labels ${library})
  if(ARG_THREADED)
    set(labels threaded)
    add_dependencies(threaded_tests ${target})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${library}."
    PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "VESK_TEST_SCRATCH=${CMAKE_BINARY_DIR}/scratch")
endfunction()

# vesk_fuzz(<name> SOURCE <file> DEPS ...): a libFuzzer target in the fuzz preset; elsewhere a test
# that replays the target's corpus in fuzz/corpus/<name>.
add_custom_target(fuzz_targets)
function(vesk_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  set(target fuzz_${name})
  if(VESK_FUZZ)
    add_executable(${target} ${ARG_SOURCE})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    add_test(NAME fuzz.${name} COMMAND ${target} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz" TIMEOUT 300)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  add_dependencies(fuzz_targets ${target})
endfunction()

# vesk_benchmark(<name> SOURCES ... DEPS ...): a Google Benchmark program run by ./bench.
function(vesk_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} bench_support benchmark::benchmark)
  add_dependencies(benchmarks bench_${name})
endfunction()
