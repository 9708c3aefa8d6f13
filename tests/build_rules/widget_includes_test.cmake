# Runs the widget-include rule over the fixtures in fixtures/src: work/ is a
# library without widgets, windows/panel.h belongs to one with widgets and
# windows/model_only.h to one without.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/widget_includes.cmake)
set(root ${CMAKE_CURRENT_LIST_DIR}/fixtures)

string(REPLACE "|" ";" WIDGET_DIRS "${WIDGET_DIRS}")
string(REPLACE "|" ";" OTHER_DIRS "${OTHER_DIRS}")
zt_widget_header_names(qt_headers WIDGET_DIRS ${WIDGET_DIRS} OTHER_DIRS ${OTHER_DIRS})
foreach(name QDialog qprinter.h QTableView)
  if(NOT name IN_LIST qt_headers)
    message(FATAL_ERROR "${name} is missing from the widget headers found in ${WIDGET_DIRS}")
  endif()
endforeach()
foreach(name QAction qaction.h QPainter QString)
  if(name IN_LIST qt_headers)
    message(FATAL_ERROR "${name} is no widget header but was taken for one")
  endif()
endforeach()

set("ZT_WIDGET_OWNER_${root}/src/windows/panel.h" zt_windows)

set(clean "")
zt_check_widget_includes(clean LIBRARY zt_work ROOT ${root}
  SOURCES ${root}/src/work/clean.cpp ${root}/src/work/clean.h QT_HEADERS ${qt_headers})
if(clean)
  message(FATAL_ERROR "A clean source was refused:\n${clean}")
endif()

set(found "")
zt_check_widget_includes(found LIBRARY zt_work ROOT ${root}
  SOURCES ${root}/src/work/faulty.cpp QT_HEADERS ${qt_headers})
set(expected
  "src/work/faulty.cpp:2: zt_work is built without widgets but includes <QDialog>, a Qt Widgets or PrintSupport header"
  "src/work/faulty.cpp:4: zt_work is built without widgets but includes <QtWidgets/QLabel>, a Qt Widgets header"
  "src/work/faulty.cpp:5: zt_work is built without widgets but includes <qprinter.h>, a Qt Widgets or PrintSupport header"
  "src/work/faulty.cpp:6: zt_work is built without widgets but includes <QtPrintSupport/QPrintDialog>, a Qt PrintSupport header"
  "src/work/faulty.cpp:7: zt_work is built without widgets but includes \"windows/panel.h\", a header of zt_windows, which has widgets"
  "src/work/faulty.cpp:8: zt_work is built without widgets but includes \"../windows/panel.h\", a header of zt_windows, which has widgets")
if(NOT found STREQUAL expected)
  list(JOIN found "\n" found_text)
  list(JOIN expected "\n" expected_text)
  message(FATAL_ERROR "Found:\n${found_text}\nExpected:\n${expected_text}")
endif()
