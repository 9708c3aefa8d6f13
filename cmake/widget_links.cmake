# The rule that a library built without widgets links none: neither one of
# our libraries with widgets (a window library such as zt_shell_ui) nor a Qt
# module with widgets. The configure step runs it over every such library
# (zt_link_all); tests/build_rules runs it in script mode. Usable from
# `cmake -P`: no target is needed here.

# zt_check_widget_links(<out> LIBRARY name DEPS deps... NO_WIDGETS libraries...)
# Appends to <out> one line per dependency of LIBRARY that has widgets: a
# library of ours (zt_*) missing from NO_WIDGETS, or a Qt Widgets or
# PrintSupport module (Qt6::Widgets, Qt6::WebEngineWidgets, ...).
function(zt_check_widget_links out)
  cmake_parse_arguments(ARG "" "LIBRARY" "DEPS;NO_WIDGETS" ${ARGN})
  set(_found ${${out}})
  foreach(d IN LISTS ARG_DEPS)
    if(d MATCHES "^zt_" AND NOT d IN_LIST ARG_NO_WIDGETS)
      list(APPEND _found "${ARG_LIBRARY} is built without widgets but links ${d}, which has widgets")
    elseif(d MATCHES "^Qt6::([A-Za-z]*Widgets|PrintSupport)$")
      list(APPEND _found "${ARG_LIBRARY} is built without widgets but links ${d}, a Qt module with widgets")
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
