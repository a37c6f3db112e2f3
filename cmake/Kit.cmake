# Build helpers: warnings, sanitizers, and one function each for libraries, tests, fuzz targets and benchmarks.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(KIT_IS_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(KIT_IS_CLANG ON)
endif()

# Warnings for our own code only (third-party headers come in as SYSTEM includes).
set(KIT_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor -Woverloaded-virtual)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports impossible std::string copies of 2^63 bytes at -O2 (a known false positive of its
  # restrict analysis of basic_string); the clang build keeps the check.
  list(APPEND KIT_WARNINGS -Wno-restrict)
endif()
if(KIT_WERROR)
  list(APPEND KIT_WARNINGS -Werror)
endif()

if(KIT_SANITIZE AND KIT_TSAN)
  message(FATAL_ERROR "KIT_SANITIZE and KIT_TSAN cannot be combined")
endif()
if(KIT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(KIT_IS_CLANG)
    # Coverage feedback for the libFuzzer targets across every library they call.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
if(KIT_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# The sanitizer builds are for checking, and their compile time is most of a test run: a report needs
# only the file and line of each frame (line tables, not full debug information), and the test programs'
# own code (cases, fixtures, reference formulas) is compiled without optimisation.
set(KIT_TEST_COMPILE_OPTIONS)
if(KIT_IS_CLANG AND (KIT_SANITIZE OR KIT_TSAN))
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-gline-tables-only\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
      "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
  set(KIT_TEST_COMPILE_OPTIONS -O0)
endif()
# gcc 12 optimising reports bounds in the inlined copies of std::string sums ("n" + std::to_string(i)) that
# cannot be reached: false positives of -Wstringop-overflow, -Wstringop-overread and -Warray-bounds across
# inlined basic_string code, which move from case to case as inlining changes. The test programs build many such sums; the sanitizer runs
# check their bounds for real.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KIT_TEST_COMPILE_OPTIONS -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds)
endif()

# The libraries the data tools link (manifestbuild reaches every one below the game): the shared tools build
# builds each of them, and a tree with KIT_REUSE_TOOLS_LIBRARIES links them from there instead of compiling
# them again.
set(KIT_TOOLS_LIBRARIES platform foundation_base foundation kezpak kit_imagelib kit_rasteriser kit_graphics
  kit_sound kit_widgets kit_app world)
if(KIT_REUSE_TOOLS_LIBRARIES AND (KIT_DATA_TOOLS_ONLY OR KIT_SANITIZE OR KIT_TSAN OR NOT KIT_SIMD))
  # The tools build compiles without sanitizers and with the SIMD kernels; it makes its own libraries.
  message(FATAL_ERROR "KIT_REUSE_TOOLS_LIBRARIES needs a tree like the tools build: no sanitizers, KIT_SIMD on")
endif()

# Sources of a folder: every .cpp/.c directly inside it.
function(kit_glob_sources out dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  list(FILTER srcs EXCLUDE REGEX "/fuzz_[^/]*$")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# kit_unity(<target>): with KIT_UNITY, the target compiles its sources in batches of KIT_UNITY_BATCH_SIZE.
# Sources of one batch share one translation unit: names at file scope (static functions, anonymous-namespace
# constants, using-directives, macros) must not clash between the sources of a library. A source that cannot
# share sets SKIP_UNITY_BUILD_INCLUSION on itself.
function(kit_unity target)
  if(KIT_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KIT_UNITY_BATCH_SIZE})
  endif()
endfunction()

# kit_library(<target> [DEPS <targets or pkg imported targets>...])
# One static library from the .cpp files of the calling folder. Headers are included as
# "folder/name.h" from the repository root.
function(kit_library name)
  kit_folders_library(${name} FOLDERS "${CMAKE_CURRENT_SOURCE_DIR}" ${ARGN})
endfunction()

# kit_folders_library(<target> FOLDERS <folders>... [DEPS <targets>...])
# One static library from the .cpp files of several folders (relative to the calling folder); folders
# that do not exist yet add nothing.
function(kit_folders_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
  set(srcs)
  foreach(folder ${ARG_FOLDERS})
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    kit_glob_sources(folder_srcs "${folder}")
    list(APPEND srcs ${folder_srcs})
  endforeach()
  if(srcs AND KIT_REUSE_TOOLS_LIBRARIES AND name IN_LIST KIT_TOOLS_LIBRARIES)
    # The shared tools build's archive of this library, built there before anything here links it.
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(archive "${KIT_DATA_TOOLS_DIR}/${folder}/${CMAKE_STATIC_LIBRARY_PREFIX}${name}${CMAKE_STATIC_LIBRARY_SUFFIX}")
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${archive}")
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
    set_property(GLOBAL APPEND PROPERTY KIT_REUSED_ARCHIVES "${archive}")
  elseif(srcs)
    add_library(${name} STATIC ${srcs})
    kit_unity(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${KIT_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
endfunction()

# A pkg-config package as an imported target PkgConfig::<name>.
macro(kit_pkg name)
  if(NOT TARGET PkgConfig::${name})
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  endif()
endmacro()

# The environment every test runs in: SDL with no real display and no sound card.
set(KIT_TEST_ENV SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)

# kit_test_shards(<program> <cases per share> <sources>...): ctest entries <program>.<i>, each running a
# share of the program's cases in one process (GoogleTest's sharding). A process per case costs about half a
# second of sanitizer start-up each, which over a thousand cases is a large part of a test run; about 15
# cases per share keeps the shares short enough for ctest to spread over the cores (programs of whole-game
# runs take fewer). GTEST_FILTER in the environment narrows every share the same way (the thread checks use
# that).
function(kit_test_shards program per_share)
  set(cases 0)
  foreach(src ${ARGN})
    file(STRINGS "${src}" lines REGEX "^[ \t]*TEST(_F|_P)?\\(")
    list(LENGTH lines n)
    math(EXPR cases "${cases} + ${n}")
  endforeach()
  math(EXPR shards "(${cases} + ${per_share} - 1) / ${per_share}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${program}.${i} COMMAND $<TARGET_FILE:${program}> --gtest_brief=1
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${program}.${i} PROPERTIES
      ENVIRONMENT "${KIT_TEST_ENV};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# kit_needed_helpers(<out> <folder> <sources> <helpers>): the helper files (sources without cases) of a test
# folder that the sources need: each helper whose header (<name>.h beside it) they include, directly or through
# the folder's headers and the helpers so found.
function(kit_needed_helpers out dir sources helpers)
  set(needed)
  set(seen)
  set(scan ${sources})
  while(scan)
    list(POP_FRONT scan file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" header "${line}")
      # Included beside the file or from the tests folder ("<lib>/<name>.h").
      foreach(candidate "${dir}/${header}" "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
        get_filename_component(candidate "${candidate}" ABSOLUTE)
        get_filename_component(folder "${candidate}" DIRECTORY)
        if(folder STREQUAL dir AND EXISTS "${candidate}")
          list(APPEND scan "${candidate}")
          string(REGEX REPLACE "\\.h$" ".cpp" helper "${candidate}")
          if(helper IN_LIST helpers AND NOT helper IN_LIST needed)
            list(APPEND needed "${helper}")
            list(APPEND scan "${helper}")
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${needed} PARENT_SCOPE)
endfunction()

# kit_test_folder(<lib> <target>... [PER_CASE] [CASES_PER_SHARE <n>] [FUZZ_MALLOC_LIMIT_MB <n>]): one GoogleTest
# program test_<lib> from tests/<lib>/*.cpp, and one fuzz target fuzz_<lib>_<name> from each
# tests/<lib>/fuzz_<name>.cpp. PER_CASE runs every case in a process of its own (for programs whose cases leave
# process-wide state behind); CASES_PER_SHARE (default 15) sizes the shares otherwise. FUZZ_MALLOC_LIMIT_MB fails
# a fuzz run on any single allocation of that many MiB (libFuzzer's default is its 2 GiB memory limit).
function(kit_test_folder lib)
  cmake_parse_arguments(ARG "PER_CASE" "CASES_PER_SHARE;FUZZ_MALLOC_LIMIT_MB" "" ${ARGN})
  if(NOT ARG_FUZZ_MALLOC_LIMIT_MB)
    set(ARG_FUZZ_MALLOC_LIMIT_MB 0)
  endif()
  if(NOT ARG_CASES_PER_SHARE)
    set(ARG_CASES_PER_SHARE 15)
  endif()
  set(libs ${ARG_UNPARSED_ARGUMENTS})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${lib}")
  kit_glob_sources(srcs "${dir}")
  set(selection "${KIT_TEST_CASES}")
  if(KIT_TSAN AND NOT selection)
    set(selection "Thread|Concurren")
  endif()
  if(selection)
    # A tree that runs only some cases compiles the files that hold one and the helper files (without
    # cases) those need, not the rest; a program without such a case is left out.
    set(kept)
    set(helpers)
    foreach(src ${srcs})
      file(STRINGS "${src}" cases REGEX "^[ \t]*TEST(_F|_P)?\\(")
      file(STRINGS "${src}" selected_cases REGEX "^[ \t]*TEST(_F|_P)?\\([^)]*(${selection})")
      if(selected_cases)
        list(APPEND kept "${src}")
      elseif(NOT cases)
        list(APPEND helpers "${src}")
      endif()
    endforeach()
    set(srcs)
    if(kept)
      kit_needed_helpers(needed "${dir}" "${kept}" "${helpers}")
      set(srcs ${kept} ${needed})
    endif()
  endif()
  if(srcs)
    add_executable(test_${lib} ${srcs})
    target_compile_options(test_${lib} PRIVATE ${KIT_TEST_COMPILE_OPTIONS})
    # GoogleTest's headers take most of a test file's compile time: parsed once per program.
    target_precompile_headers(test_${lib} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional>
      <map> <memory> <string> <vector>)
    if(selection)
      # kit_selected_tests builds every program that has a selected case.
      if(NOT TARGET kit_selected_tests)
        add_custom_target(kit_selected_tests)
      endif()
      add_dependencies(kit_selected_tests test_${lib})
    endif()
    target_compile_options(test_${lib} PRIVATE ${KIT_WARNINGS})
    target_link_libraries(test_${lib} PRIVATE ${libs} kit_test_support GTest::gtest_main GTest::gmock)
    target_compile_definitions(test_${lib} PRIVATE
      KIT_TEST_DATA_DIR="${dir}/data" KIT_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # Test programs run through env so that SDL opens neither a real display nor the sound card,
    # for the listing as well as every test (a list given to PROPERTIES ENVIRONMENT would be split).
    set_target_properties(test_${lib} PROPERTIES CROSSCOMPILING_EMULATOR "env;${KIT_TEST_ENV}")
    if(KIT_TEST_PER_CASE OR ARG_PER_CASE)
      gtest_discover_tests(test_${lib} DISCOVERY_TIMEOUT 60)
    else()
      kit_test_shards(test_${lib} ${ARG_CASES_PER_SHARE} ${srcs})
    endif()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS "${dir}/fuzz_*.cpp")
  foreach(f ${fuzzers})
    get_filename_component(stem "${f}" NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" fname "${stem}")
    set(target fuzz_${lib}_${fname})
    add_executable(${target} ${f})
    target_compile_options(${target} PRIVATE ${KIT_WARNINGS})
    target_link_libraries(${target} PRIVATE ${libs})
    if(KIT_IS_CLANG AND KIT_SANITIZE)
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
      target_link_libraries(${target} PRIVATE kit_fuzz_driver)
    endif()
    set(work "${CMAKE_CURRENT_BINARY_DIR}/fuzz/${fname}")
    set(seeds "${dir}/fuzz_corpus/${fname}")
    set(corpus_dirs "${work}/corpus")
    if(EXISTS "${seeds}")
      list(APPEND corpus_dirs "${seeds}")
    endif()
    add_test(NAME fuzz.${lib}.${fname}
      COMMAND ${CMAKE_COMMAND}
        -DFUZZER=$<TARGET_FILE:${target}> -DWORK=${work} -DSECONDS=${KIT_FUZZ_SECONDS}
        -DMALLOC_LIMIT_MB=${ARG_FUZZ_MALLOC_LIMIT_MB}
        "-DCORPUS=${corpus_dirs}" -P "${PROJECT_SOURCE_DIR}/cmake/run_fuzzer.cmake")
    set_tests_properties(fuzz.${lib}.${fname} PROPERTIES ENVIRONMENT "${KIT_TEST_ENV}")
  endforeach()
endfunction()

# kit_bench(<name> <target>...): a Google Benchmark program bench_<name> from bench/<name>/*.cpp.
function(kit_bench name)
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  kit_glob_sources(srcs "${dir}")
  if(srcs)
    add_executable(bench_${name} ${srcs})
    # kit_benchmarks builds every benchmark program (CI builds them in the campaign tree, optimised).
    if(NOT TARGET kit_benchmarks)
      add_custom_target(kit_benchmarks)
    endif()
    add_dependencies(kit_benchmarks bench_${name})
    target_compile_options(bench_${name} PRIVATE ${KIT_WARNINGS})
    target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark)
  endif()
endfunction()
