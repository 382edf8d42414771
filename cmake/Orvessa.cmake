# Build conventions shared by every folder.
#
#   orvessa_add_subdirs()                     add each child folder that has a CMakeLists.txt
#   orvessa_library(<target> [SHARED] DEPS ... )  static library of every .cpp/.h below the current folder;
#                                             SHARED makes a shared one that exports only what is marked so
#   orvessa_program(<target> DEPS ... )       executable of every .cpp in the current folder
#   orvessa_module(<target> [OUTPUT_DIRECTORY dir] DEPS ...)  library of every .cpp in the current folder
#                                             that programs load at run time (<target>.so); exports only
#                                             what is marked so, keeps the static libraries to itself
#   orvessa_tests(DEPS ... [QT])              one GoogleTest executable per *_test.cpp in the current folder;
#                                             QT gives them a main() that makes a QApplication (offscreen)
#   orvessa_bench(<target> SOURCES ... DEPS ...)  Google Benchmark program printing ours/baseline ratios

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
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  else()
    add_library(${target} STATIC ${srcs})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

function(orvessa_program target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${A_DEPS})
endfunction()

function(orvessa_module target)
  cmake_parse_arguments(A "" "OUTPUT_DIRECTORY" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} MODULE ${srcs})
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
  endif()
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${A_DEPS})
endfunction()

function(orvessa_tests)
  cmake_parse_arguments(A "QT" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(exe test_${prefix}_${name})
    add_executable(${exe} ${src})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(A_QT)
      target_link_libraries(${exe} PRIVATE ${A_DEPS} test_support test_main_qt)
    else()
      target_link_libraries(${exe} PRIVATE ${A_DEPS} test_support GTest::gtest_main)
    endif()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  endforeach()
endfunction()

function(orvessa_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${A_DEPS} bench_support benchmark::benchmark)
endfunction()
