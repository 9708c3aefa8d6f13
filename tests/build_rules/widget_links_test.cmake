# Runs the widget-link rule over made-up libraries: zt_work and zt_store are
# built without widgets, zt_windows is not.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/widget_links.cmake)
set(no_widgets zt_work zt_store)

set(clean "")
zt_check_widget_links(clean LIBRARY zt_work DEPS zt_store Qt6::Core Qt6::Network PkgConfig::SQLITE3
  NO_WIDGETS ${no_widgets})
if(clean)
  message(FATAL_ERROR "Links without widgets were refused:\n${clean}")
endif()

set(found "")
zt_check_widget_links(found LIBRARY zt_work DEPS zt_store zt_windows Qt6::Widgets Qt6::PrintSupport
  Qt6::WebEngineWidgets NO_WIDGETS ${no_widgets})
set(expected
  "zt_work is built without widgets but links zt_windows, which has widgets"
  "zt_work is built without widgets but links Qt6::Widgets, a Qt module with widgets"
  "zt_work is built without widgets but links Qt6::PrintSupport, a Qt module with widgets"
  "zt_work is built without widgets but links Qt6::WebEngineWidgets, a Qt module with widgets")
if(NOT found STREQUAL expected)
  list(JOIN found "\n" found_text)
  list(JOIN expected "\n" expected_text)
  message(FATAL_ERROR "Found:\n${found_text}\nExpected:\n${expected_text}")
endif()
