# Shared helpers for the per-folder CMakeLists files.

set(ZT_WARNINGS -Wall -Wextra -Wshadow -Wno-unused-parameter)
# CI builds with warnings as errors, so that none creeps in unseen.
option(ZT_WERROR "Treat compiler warnings as errors" OFF)
if(ZT_WERROR)
  list(APPEND ZT_WARNINGS -Werror)
endif()

# Precompiled headers of the Qt and standard headers that nearly every file
# includes, each built once and reused by every target of its kind: zt_pch for
# the libraries with widgets, zt_pch_core (QtCore only) for those without,
# zt_pch_test (with GoogleTest and the common widgets) for the tests,
# which are built with their own lighter optimisation and debug flags.
set(ZT_PCH_CORE_HEADERS
  <QtCore/QString> <QtCore/QVariant> <QtCore/QDate> <QtCore/QDateTime>
  <QtCore/QList> <QtCore/QStringList> <QtCore/QHash> <QtCore/QFile>
  <QtCore/QDir> <string> <vector> <memory> <optional> <functional> <stdexcept>)
add_library(zt_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(zt_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_compile_options(zt_pch PRIVATE ${ZT_WARNINGS})
target_precompile_headers(zt_pch PRIVATE ${ZT_PCH_CORE_HEADERS} <QtWidgets/QWidget> <QtWidgets/QDialog>)

add_library(zt_pch_core STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(zt_pch_core PUBLIC Qt6::Core)
target_compile_options(zt_pch_core PRIVATE ${ZT_WARNINGS})
target_precompile_headers(zt_pch_core PRIVATE ${ZT_PCH_CORE_HEADERS})

# Tests need no full optimisation and no full debug information: -O1 keeps
# them quick to run, -g1 keeps line tables for a backtrace.
set(ZT_TEST_FLAGS -O1 -g1)
add_library(zt_pch_test STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
# QTest stays out: its test-data macros take each test folder's own paths.
target_link_libraries(zt_pch_test PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest)
target_compile_options(zt_pch_test PRIVATE ${ZT_WARNINGS} ${ZT_TEST_FLAGS})
target_precompile_headers(zt_pch_test PRIVATE ${ZT_PCH_CORE_HEADERS}
  <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QApplication> <QtWidgets/QPushButton>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QCheckBox> <QtWidgets/QTableView>
  <QtCore/QFileInfo> <gtest/gtest.h>)

# AUTOMOC gives every target a moc unit, empty unless a file of the target
# declares a Qt meta-object. An empty one gains nothing from the precompiled
# header but pays for loading it, so a target whose files declare none
# compiles its moc unit plainly. (Moc itself still runs: a meta-object added
# later builds correctly, only with its moc unit unprecompiled until the next
# configure.)
function(zt_plain_empty_moc target)
  foreach(f IN LISTS ARGN)
    file(STRINGS ${f} _meta REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
    if(_meta)
      return()
    endif()
  endforeach()
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Links are made once every folder is known (zt_link_all at the end of the
# top-level file), so a folder may name a library of a folder added after it.
function(zt_defer_links target visibility)
  set_property(GLOBAL APPEND PROPERTY ZT_DEFERRED_TARGETS ${target})
  set_property(GLOBAL PROPERTY ZT_DEFERRED_${target} ${visibility} ${ARGN})
endfunction()

# The layers, bottom to top: platform/* libraries link only each other, core
# links only platform, and the subsystems, the program and the tests stand
# above. A library's dependencies must be targets (a misspelt or missing
# library fails the configure instead of vanishing from the link) and the
# libraries must not depend on each other in a circle.
function(zt_link_all)
  get_property(_targets GLOBAL PROPERTY ZT_DEFERRED_TARGETS)
  get_property(_no_widgets GLOBAL PROPERTY ZT_NO_WIDGETS_TARGETS)
  set(_libraries "")
  set(_link_faults "")
  foreach(t IN LISTS _targets)
    get_property(_spec GLOBAL PROPERTY ZT_DEFERRED_${t})
    list(POP_FRONT _spec _vis)
    set(_zt_deps "")
    foreach(d IN LISTS _spec)
      if(NOT TARGET ${d})
        message(FATAL_ERROR "${t} depends on ${d}, which is no target")
      endif()
      target_link_libraries(${t} ${_vis} ${d})
      if(d MATCHES "^zt_")
        list(APPEND _zt_deps ${d})
      endif()
      if(t MATCHES "^zt_platform_" AND d MATCHES "^zt_" AND NOT d MATCHES "^zt_platform_")
        message(FATAL_ERROR "${t} is a platform library and may not depend on ${d}")
      endif()
      if(t STREQUAL "zt_core" AND d MATCHES "^zt_" AND NOT d MATCHES "^zt_platform_")
        message(FATAL_ERROR "zt_core may depend on platform libraries only, not on ${d}")
      endif()
    endforeach()
    if(t MATCHES "^zt_")
      list(APPEND _libraries ${t})
      set(_deps_${t} ${_zt_deps})
    endif()
    # A library without widgets (the database, schema, stores, readers)
    # stands only on libraries without widgets, so it never links them.
    if(t IN_LIST _no_widgets)
      zt_check_widget_links(_link_faults LIBRARY ${t} DEPS ${_spec} NO_WIDGETS ${_no_widgets})
    endif()
  endforeach()
  if(_link_faults)
    list(JOIN _link_faults "\n" _detail)
    message(FATAL_ERROR "Widget links in libraries built without widgets:\n${_detail}")
  endif()

  # Peel off libraries whose zt_ dependencies are all peeled already; what
  # is left when none can be peeled depends on itself through a circle.
  set(_left ${_libraries})
  while(_left)
    set(_peeled "")
    foreach(t IN LISTS _left)
      set(_ready TRUE)
      foreach(d IN LISTS _deps_${t})
        if(d IN_LIST _left)
          set(_ready FALSE)
          break()
        endif()
      endforeach()
      if(_ready)
        list(APPEND _peeled ${t})
      endif()
    endforeach()
    if(NOT _peeled)
      set(_detail "")
      foreach(t IN LISTS _left)
        string(APPEND _detail "\n  ${t} -> ${_deps_${t}}")
      endforeach()
      message(FATAL_ERROR "The libraries depend on each other in a circle; among:${_detail}")
    endif()
    list(REMOVE_ITEM _left ${_peeled})
  endwhile()

  zt_check_no_widget_sources("${_libraries}" "${_no_widgets}")
  zt_check_code_list_sources()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/widget_includes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/widget_links.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/code_list_reads.cmake)

# The code lists in memory are named only by their own files: every other
# source of the program and the benchmarks reads them through the lookups.
# Every fault is listed with its file and line, and the configure fails.
function(zt_check_code_list_sources)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
    ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h)
  set(_faults "")
  zt_check_code_list_reads(_faults ROOT ${PROJECT_SOURCE_DIR} SOURCES ${_sources}
    ALLOWED src/core/code_list_state.h src/core/lookups.cpp src/shell/code_lists.cpp src/core/globals.cpp)
  if(_faults)
    list(JOIN _faults "\n" _detail)
    message(FATAL_ERROR "The code lists in memory named outside their lookups:\n${_detail}")
  endif()
endfunction()

# A library built without widgets must not include a widget header either,
# which the include path alone does not stop when the header is one of ours
# that happens to compile without widgets today. Every fault is listed with
# its file and line, and the configure fails.
function(zt_check_no_widget_sources libraries no_widgets)
  zt_qt_module_dirs(_widget_dirs Widgets PrintSupport)
  zt_qt_module_dirs(_other_dirs Core Gui)
  zt_widget_header_names(_qt_headers WIDGET_DIRS ${_widget_dirs} OTHER_DIRS ${_other_dirs})
  zt_mark_widget_headers(${_qt_headers})
  foreach(t IN LISTS libraries)
    if(t IN_LIST no_widgets)
      continue()
    endif()
    get_target_property(_sources ${t} SOURCES)
    foreach(f IN LISTS _sources)
      if(f MATCHES "\\.h$")
        set(ZT_WIDGET_OWNER_${f} ${t})
      endif()
    endforeach()
  endforeach()
  set(_faults "")
  foreach(t IN LISTS no_widgets)
    get_target_property(_sources ${t} SOURCES)
    list(FILTER _sources INCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/")
    zt_check_widget_includes(_faults LIBRARY ${t} ROOT ${PROJECT_SOURCE_DIR} SOURCES ${_sources})
  endforeach()
  if(_faults)
    list(JOIN _faults "\n" _detail)
    message(FATAL_ERROR "Widget includes in libraries built without widgets:\n${_detail}")
  endif()
endfunction()

# zt_add_library(NAME folder-target [NO_WIDGETS] [SOURCES files...] [DEPS targets...])
# Builds every .cpp/.h of the calling folder (or only the SOURCES named, for a
# folder that holds more than one library) into a static library named
# zt_<name>, with src/ on the include path. NO_WIDGETS keeps Qt Widgets off
# the library's include path and links, and the configure step refuses any
# widget include in its sources (zt_check_no_widget_sources).
function(zt_add_library name)
  cmake_parse_arguments(ARG "NO_WIDGETS" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_NO_WIDGETS)
    set_property(GLOBAL APPEND PROPERTY ZT_NO_WIDGETS_TARGETS zt_${name})
    foreach(d IN LISTS ARG_DEPS)
      if(d MATCHES "^Qt6::(Widgets|PrintSupport)$")
        message(FATAL_ERROR "zt_${name} is built without widgets and may not depend on ${d}")
      endif()
    endforeach()
  endif()
  if(ARG_SOURCES)
    set(_cpp "")
    set(_h "")
    foreach(f IN LISTS ARG_SOURCES)
      if(f MATCHES "\\.cpp$")
        list(APPEND _cpp ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      else()
        list(APPEND _h ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      endif()
    endforeach()
  else()
    file(GLOB _cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB _h CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(NOT _cpp)
    # Headers only (so far): an interface library keeps users linking.
    add_library(zt_${name} INTERFACE)
    target_include_directories(zt_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zt_${name} INTERFACE Qt6::Core)
    zt_defer_links(zt_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(zt_${name} STATIC ${_cpp} ${_h})
  target_include_directories(zt_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zt_${name} PUBLIC Qt6::Core)
  zt_defer_links(zt_${name} PUBLIC ${ARG_DEPS})
  target_compile_options(zt_${name} PRIVATE ${ZT_WARNINGS})
  zt_plain_empty_moc(zt_${name} ${_cpp} ${_h})
  if(ARG_NO_WIDGETS)
    target_precompile_headers(zt_${name} REUSE_FROM zt_pch_core)
    return()
  endif()
  target_precompile_headers(zt_${name} REUSE_FROM zt_pch)
  target_link_libraries(zt_${name} PRIVATE Qt6::Widgets)
endfunction()

# zt_add_test(NAME [NO_CTEST] [DEPS targets...])
# One GoogleTest executable per folder of tests/, made of every .cpp there,
# run by CTest offscreen with its own temporary program folder, its tests in
# a shuffled order (the seed is printed, GTEST_RANDOM_SEED repeats it), once
# under en_US (NAME) and once under the C locale (NAME_C), whose short date
# ("15 Nov 2024") is the program's own date form. NO_CTEST builds the
# executable only, for a folder that adds its own CTest runs.
function(zt_add_test name)
  cmake_parse_arguments(ARG "NO_CTEST" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  file(GLOB _h CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE zt_testmain GTest::gtest Qt6::Test)
  zt_defer_links(test_${name} PRIVATE ${ARG_DEPS})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(test_${name} PRIVATE ${ZT_WARNINGS} ${ZT_TEST_FLAGS})
  target_precompile_headers(test_${name} REUSE_FROM zt_pch_test)
  zt_plain_empty_moc(test_${name} ${_src} ${_h})
  if(ARG_NO_CTEST)
    return()
  endif()
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ZT_SOURCE_DIR=${PROJECT_SOURCE_DIR};GTEST_SHUFFLE=1"
    TIMEOUT 600)
  add_test(NAME ${name}_C COMMAND test_${name})
  set_tests_properties(${name}_C PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ZT_SOURCE_DIR=${PROJECT_SOURCE_DIR};GTEST_SHUFFLE=1;ZT_TEST_LOCALE=C"
    TIMEOUT 600)
endfunction()
