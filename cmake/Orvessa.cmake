# Build conventions shared by every folder.
#
#   orvessa_add_subdirs()                     add each child folder that has a CMakeLists.txt
#   orvessa_library(<target> [SHARED] DEPS ... )  shared library of every .cpp/.h below the current folder,
#                                             and <target>_static of the same for the libraries and
#                                             modules that keep a copy of their own; SHARED makes one
#                                             that exports only what is marked so and keeps the static
#                                             libraries it is made of inside
#   orvessa_program(<target> DEPS ... )       executable of every .cpp in the current folder
#   orvessa_module(<target> [OUTPUT_DIRECTORY dir] DEPS ...)  library of every .cpp in the current folder
#                                             that programs load at run time (<target>.so); exports only
#                                             what is marked so, keeps the static libraries to itself
#   orvessa_tests(DEPS ... [QT] [RECURSE] [APART ...])  one GoogleTest executable of the *_test.cpp
#                                             in the current folder (RECURSE: and below it); QT gives it
#                                             a main() that makes a QApplication (offscreen)
#   orvessa_test_definitions(<name>... DEFINITIONS ...)  definitions for some of the folder's tests
#   orvessa_bench(<target> SOURCES ... DEPS ...)  Google Benchmark program printing ours/baseline ratios
#   orvessa_fuzzer(<target> SOURCES ... DEPS ... [MAX_LEN n])  libFuzzer program (clang only), listed
#                                             in fuzz_targets.txt for scripts/fuzz; its seeds are
#                                             tests/fuzz/corpus/<target>/

# Shared libraries and modules refuse undefined symbols, except in the sanitized build: there the
# checks' runtime is linked into the program only, and the libraries find it there.
if(ORVESSA_FUZZ)
  set(ORVESSA_NO_UNDEFINED "")
else()
  set(ORVESSA_NO_UNDEFINED -Wl,--no-undefined)
endif()
file(WRITE ${PROJECT_BINARY_DIR}/fuzz_targets.txt "")

# Static libraries name their members' object files instead of holding copies (thin archives).
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Installed (cmake --install): programs in bin/, the suite's libraries, modules and plug-ins in
# lib/orvessa/, found by each program's and library's run path.
include(GNUInstallDirs)
set(ORVESSA_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/orvessa)
file(RELATIVE_PATH ORVESSA_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${ORVESSA_INSTALL_LIBDIR})
set(CMAKE_INSTALL_RPATH "$ORIGIN")

function(orvessa_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(orvessa_library target)
  cmake_parse_arguments(A "SHARED" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(A_SHARED)
    # One copy per process for everything that loads it; the static libraries it is made of
    # stay inside it, so a program linking them too keeps its own copies apart.
    add_library(${target} SHARED ${srcs})
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL ${ORVESSA_NO_UNDEFINED})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    orvessa_static_variants(deps ${A_DEPS})
    orvessa_static_variants(private_deps ${A_PRIVATE_DEPS})
    target_link_libraries(${target} PUBLIC ${deps} PRIVATE ${private_deps})
    install(TARGETS ${target} LIBRARY DESTINATION ${ORVESSA_INSTALL_LIBDIR})
    return()
  endif()
  # Programs and tests link the shared library, so each links only its own code and the library
  # is on disk once. A shared library or module that keeps a copy of its own (orvessa_module, the
  # SHARED ones above) links <target>_static, built only when one does.
  add_library(${target} SHARED ${srcs})
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  target_link_options(${target} PRIVATE ${ORVESSA_NO_UNDEFINED})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  install(TARGETS ${target} LIBRARY DESTINATION ${ORVESSA_INSTALL_LIBDIR})

  add_library(${target}_static STATIC EXCLUDE_FROM_ALL ${srcs})
  target_include_directories(${target}_static PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  orvessa_static_variants(deps ${A_DEPS})
  orvessa_static_variants(private_deps ${A_PRIVATE_DEPS})
  target_link_libraries(${target}_static PUBLIC ${deps} PRIVATE ${private_deps})
endfunction()

# Sets <var> to the libraries given with each of ours replaced by its static variant (the
# shared ones of the suite have none and stay as they are).
function(orvessa_static_variants var)
  set(out "")
  foreach(lib ${ARGN})
    if(lib MATCHES "::|^-|^\\$<")
      list(APPEND out ${lib})
    else()
      list(APPEND out "$<IF:$<TARGET_EXISTS:${lib}_static>,${lib}_static,${lib}>")
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

function(orvessa_program target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  # The screenshot tools make the documentation's pictures from the build tree.
  if(NOT target MATCHES "-screenshots$")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${ORVESSA_BIN_TO_LIB}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

function(orvessa_module target)
  cmake_parse_arguments(A "" "OUTPUT_DIRECTORY" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} MODULE ${srcs})
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
  endif()
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL ${ORVESSA_NO_UNDEFINED})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  orvessa_static_variants(deps ${A_DEPS})
  target_link_libraries(${target} PRIVATE ${deps})
  install(TARGETS ${target} LIBRARY DESTINATION ${ORVESSA_INSTALL_LIBDIR})
endfunction()

# One test program per folder, tests_<folder> (tests/card/shell: tests_card_shell), holding every
# *_test.cpp there; ctest names each test by its GoogleTest name. Sets ORVESSA_TESTS to the
# program's target for the folder's own additions (orvessa_test_definitions, add_dependencies).
# APART names tests whose suite shares its name with another test's suite of the folder on a
# fixture of its own, which GoogleTest refuses in one program: each is a program of its own,
# tests_<folder>_<name>, with everything the folder's program is given. RECURSE takes the
# *_test.cpp of the rooms below the folder too (tests/ioserver/points/...: still tests_ioserver).
function(orvessa_tests)
  cmake_parse_arguments(A "QT;RECURSE" "" "DEPS;APART" ${ARGN})
  if(A_RECURSE)
    # A folder whose tests sit in rooms below it, one program for all of them.
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  else()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(programs tests_${prefix})
  set(tests_${prefix}_sources ${tests})
  foreach(name ${A_APART})
    set(src ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    list(REMOVE_ITEM tests_${prefix}_sources ${src})
    get_filename_component(short ${name} NAME)
    string(REGEX REPLACE "_test$" "" short ${short})
    list(APPEND programs tests_${prefix}_${short})
    set(tests_${prefix}_${short}_sources ${src})
  endforeach()
  foreach(exe ${programs})
    add_executable(${exe} ${${exe}_sources})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(A_QT)
      target_link_libraries(${exe} PRIVATE ${A_DEPS} test_support test_main_qt)
    else()
      target_link_libraries(${exe} PRIVATE ${A_DEPS} test_support GTest::gtest_main)
    endif()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
    if(NOT exe STREQUAL tests_${prefix})
      cmake_language(EVAL CODE "cmake_language(DEFER CALL orvessa_tests_like tests_${prefix} ${exe})")
    endif()
  endforeach()
  foreach(src ${tests})
    if(src MATCHES "_fuzz_test\\.cpp$")
      # The seeded random twin of a libFuzzer target starts from the target's seeds.
      set_property(SOURCE ${src} APPEND PROPERTY COMPILE_DEFINITIONS
                   FUZZ_SEEDS_DIR="${PROJECT_SOURCE_DIR}/tests/fuzz/corpus")
    endif()
  endforeach()
  set(ORVESSA_TESTS tests_${prefix} PARENT_SCOPE)
endfunction()

# At the end of the folder: <exe> gets what the folder gave <model> (definitions, libraries,
# programs it runs, helper sources).
function(orvessa_tests_like model exe)
  get_target_property(defs ${model} COMPILE_DEFINITIONS)
  if(defs)
    set_property(TARGET ${exe} APPEND PROPERTY COMPILE_DEFINITIONS ${defs})
  endif()
  get_target_property(libs ${model} LINK_LIBRARIES)
  set_property(TARGET ${exe} PROPERTY LINK_LIBRARIES ${libs})
  get_target_property(deps ${model} MANUALLY_ADDED_DEPENDENCIES)
  if(deps)
    add_dependencies(${exe} ${deps})
  endif()
  get_target_property(srcs ${model} SOURCES)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  if(srcs)
    target_sources(${exe} PRIVATE ${srcs})
  endif()
endfunction()

# orvessa_test_definitions(<name>_test... DEFINITIONS ...): definitions for the named tests'
# sources only (or for other sources of the folder, given with their extension).
function(orvessa_test_definitions)
  cmake_parse_arguments(A "" "" "DEFINITIONS" ${ARGN})
  foreach(name ${A_UNPARSED_ARGUMENTS})
    if(NOT name MATCHES "\\.")
      set(name ${name}.cpp)
    endif()
    get_filename_component(src ${name} ABSOLUTE)
    set_property(SOURCE ${src} APPEND PROPERTY COMPILE_DEFINITIONS ${A_DEFINITIONS})
  endforeach()
endfunction()

function(orvessa_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${A_DEPS} bench_support benchmark::benchmark)
endfunction()

function(orvessa_fuzzer target)
  cmake_parse_arguments(A "" "MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 4096)
  endif()
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  # name, program (below the build folder), longest input
  file(RELATIVE_PATH program ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(APPEND ${PROJECT_BINARY_DIR}/fuzz_targets.txt "${target} ${program} ${A_MAX_LEN}\n")
endfunction()
