# The rule that the code lists in memory are read only through their
# lookups: outside the few files of the lists themselves (their state, the
# lookups and the loaders), no source names the arrays, so that every use
# goes through the one place that looks whether the club moved. The
# configure step runs it over every source of the program and the
# benchmarks (zt_link_all); tests/build_rules runs it in script mode over
# small fixtures. Usable from `cmake -P`: no target is needed here.

# The names of the lists in memory (core/code_list_state.h).
set(ZT_CODE_LIST_NAMES
  gGroupArray gPoolArray gPayCodeArray gInvCodeArray gInvSubArray gTranDescArray gCodeLists)

# zt_check_code_list_reads(<out> ROOT dir SOURCES files... [ALLOWED paths...])
# Appends to <out> one line "file:line: ..." per place a source names one of
# the lists. ALLOWED holds the paths, relative to ROOT, of the files that may.
# A name counts only as a whole word (gCodeListsSeen is another name).
function(zt_check_code_list_reads out)
  cmake_parse_arguments(ARG "" "ROOT" "SOURCES;ALLOWED" ${ARGN})
  set(_found ${${out}})
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(_abs ${src} ABSOLUTE)
    file(RELATIVE_PATH _shown ${ARG_ROOT} ${_abs})
    if(_shown IN_LIST ARG_ALLOWED)
      continue()
    endif()
    file(READ ${_abs} _text)
    foreach(name IN LISTS ZT_CODE_LIST_NAMES)
      string(FIND "${_text}" "${name}" _at)
      if(_at LESS 0)
        continue()
      endif()
      string(LENGTH "${name}" _length)
      string(LENGTH "${_text}" _size)
      set(_from 0)
      while(_at GREATER_EQUAL 0)
        math(EXPR _pos "${_from} + ${_at}")
        math(EXPR _end "${_pos} + ${_length}")
        set(_whole TRUE)
        if(_pos GREATER 0)
          math(EXPR _prev "${_pos} - 1")
          string(SUBSTRING "${_text}" ${_prev} 1 _c)
          if(_c MATCHES "[A-Za-z0-9_]")
            set(_whole FALSE)
          endif()
        endif()
        if(_end LESS _size)
          string(SUBSTRING "${_text}" ${_end} 1 _c)
          if(_c MATCHES "[A-Za-z0-9_]")
            set(_whole FALSE)
          endif()
        endif()
        if(_whole)
          string(SUBSTRING "${_text}" 0 ${_pos} _before)
          string(REGEX MATCHALL "\n" _breaks "${_before}")
          list(LENGTH _breaks _number)
          math(EXPR _number "${_number} + 1")
          list(APPEND _found "${_shown}:${_number}: names ${name}, which only the lookups of core/lookups.h read")
        endif()
        set(_from ${_end})
        string(SUBSTRING "${_text}" ${_from} -1 _rest)
        string(FIND "${_rest}" "${name}" _at)
      endwhile()
    endforeach()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
