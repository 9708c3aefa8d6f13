# Runs the rule that only the code lists' own files name them over small
# fixtures: a lookup file that is allowed, a report that names two of the
# lists (one twice on a line) beside names that only contain a list's name,
# and a clean file.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/code_list_reads.cmake)
set(root ${CMAKE_CURRENT_LIST_DIR}/fixtures/code_lists)

set(found "")
zt_check_code_list_reads(found ROOT ${root}
  SOURCES ${root}/src/core/lookups.cpp ${root}/src/reports/payroll.cpp ${root}/src/reports/clean.cpp
  ALLOWED src/core/lookups.cpp)
set(expected
  "src/reports/payroll.cpp:13: names gInvCodeArray, which only the lookups of core/lookups.h read"
  "src/reports/payroll.cpp:13: names gInvCodeArray, which only the lookups of core/lookups.h read"
  "src/reports/payroll.cpp:4: names gInvSubArray, which only the lookups of core/lookups.h read")
if(NOT found STREQUAL expected)
  list(JOIN found "\n" found_text)
  list(JOIN expected "\n" expected_text)
  message(FATAL_ERROR "Found:\n${found_text}\nExpected:\n${expected_text}")
endif()

# Without the allowance the lookups' own file is named too.
set(found "")
zt_check_code_list_reads(found ROOT ${root} SOURCES ${root}/src/core/lookups.cpp)
if(NOT found STREQUAL "src/core/lookups.cpp:4: names gGroupArray, which only the lookups of core/lookups.h read")
  message(FATAL_ERROR "Found: ${found}")
endif()
