# The rule that a library built without widgets includes no widget header:
# neither a Qt Widgets or PrintSupport header (by module path such as
# <QtWidgets/QDialog> or by bare name such as <QDialog> or <qdialog.h>) nor a
# header of one of our libraries that has widgets. The configure step runs it
# over every such library (zt_link_all); tests/build_rules runs it in script
# mode over small fixtures. Usable from `cmake -P`: no target is needed here.

# zt_widget_header_names(<out> WIDGET_DIRS dirs... OTHER_DIRS dirs...)
# The names of the headers in the Qt Widgets and PrintSupport include folders,
# less the few forwarding headers that the Gui or Core folders also hold
# (<qaction.h> lives in QtGui since Qt 6).
function(zt_widget_header_names out)
  cmake_parse_arguments(ARG "" "" "WIDGET_DIRS;OTHER_DIRS" ${ARGN})
  set(_names "")
  foreach(dir IN LISTS ARG_WIDGET_DIRS)
    file(GLOB _found RELATIVE ${dir} ${dir}/*)
    list(APPEND _names ${_found})
  endforeach()
  set(_others "")
  foreach(dir IN LISTS ARG_OTHER_DIRS)
    file(GLOB _found RELATIVE ${dir} ${dir}/*)
    list(APPEND _others ${_found})
  endforeach()
  if(_others)
    list(REMOVE_ITEM _names ${_others})
  endif()
  list(REMOVE_DUPLICATES _names)
  set(${out} ${_names} PARENT_SCOPE)
endfunction()

# The Qt folders of a module, found through its imported target.
function(zt_qt_module_dirs out)
  set(_dirs "")
  foreach(module IN LISTS ARGN)
    if(TARGET Qt6::${module})
      get_target_property(_inc Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(dir IN LISTS _inc)
        if(dir MATCHES "/Qt${module}$" AND IS_DIRECTORY ${dir})
          list(APPEND _dirs ${dir})
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} ${_dirs} PARENT_SCOPE)
endfunction()

# zt_mark_widget_headers(names...)
# Marks the Qt widget header names for zt_check_widget_includes, in the
# calling scope, once for every library checked from there.
macro(zt_mark_widget_headers)
  foreach(_zt_name IN ITEMS ${ARGN})
    set(ZT_QT_WIDGET_HEADER_${_zt_name} TRUE)
  endforeach()
endmacro()

# zt_check_widget_includes(<out> LIBRARY name ROOT dir SOURCES files...
#                          [OWNER_PREFIX prefix])
# Appends to <out> one line "file:line: ..." per widget include found in the
# sources of LIBRARY: a Qt header marked by zt_mark_widget_headers, a module
# path of Qt Widgets or PrintSupport, or a header of ours with widgets. A project header belongs to a library with widgets when
# the variable <OWNER_PREFIX><absolute header path> names that library; a
# quoted include is looked up beside the including file, then under ROOT/src.
function(zt_check_widget_includes out)
  cmake_parse_arguments(ARG "" "LIBRARY;ROOT;OWNER_PREFIX" "SOURCES" ${ARGN})
  if(NOT ARG_OWNER_PREFIX)
    set(ARG_OWNER_PREFIX ZT_WIDGET_OWNER_)
  endif()
  set(_found ${${out}})
  foreach(src IN LISTS ARG_SOURCES)
    # Only the include lines are read on the way: a file is read in full
    # only to number the line of a fault.
    file(STRINGS ${src} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(_dir ${src} DIRECTORY)
    foreach(line IN LISTS _lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(_kind ${CMAKE_MATCH_1})
      set(_inc ${CMAKE_MATCH_2})
      set(_why "")
      if(_inc MATCHES "^Qt(Widgets|PrintSupport)/")
        set(_why "a Qt ${CMAKE_MATCH_1} header")
      elseif(NOT _inc MATCHES "/" AND ZT_QT_WIDGET_HEADER_${_inc})
        set(_why "a Qt Widgets or PrintSupport header")
      elseif(_kind STREQUAL "\"")
        set(_path "")
        if(EXISTS ${_dir}/${_inc})
          get_filename_component(_path ${_dir}/${_inc} ABSOLUTE)
        elseif(EXISTS ${ARG_ROOT}/src/${_inc})
          get_filename_component(_path ${ARG_ROOT}/src/${_inc} ABSOLUTE)
        endif()
        if(_path AND DEFINED ${ARG_OWNER_PREFIX}${_path})
          set(_why "a header of ${${ARG_OWNER_PREFIX}${_path}}, which has widgets")
        endif()
      endif()
      if(NOT _why)
        continue()
      endif()
      file(READ ${src} _text)
      string(FIND "${_text}" "${line}" _at)
      string(SUBSTRING "${_text}" 0 ${_at} _before)
      string(REGEX MATCHALL "\n" _breaks "${_before}")
      list(LENGTH _breaks _number)
      math(EXPR _number "${_number} + 1")
      file(RELATIVE_PATH _shown ${ARG_ROOT} ${src})
      if(_kind STREQUAL "<")
        set(_named "<${_inc}>")
      else()
        set(_named "\"${_inc}\"")
      endif()
      list(APPEND _found "${_shown}:${_number}: ${ARG_LIBRARY} is built without widgets but includes ${_named}, ${_why}")
    endforeach()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
