# Run at build time after a GoogleTest executable is linked: lists its tests
# and writes the ctest file that adds one test per suite, PREFIX.Suite. The
# program (tests/TestMain.cpp) loads once and forks a process for each case
# of the suite, so the cost of loading it is paid once per suite; a case that
# fails is named in the output.
#
# Variables: EXECUTABLE, PREFIX, WORKING_DIRECTORY, OUTPUT, CASE_TIMEOUT
# (seconds each case may take; a suite gets that times its cases), CASE_COST
# (a suite's ctest COST per case, 1 if not given).
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

if(NOT CASE_COST)
  set(CASE_COST 1)
endif()
set(script "")
set(suite "")
set(cases 0)
macro(_sb_flush_suite)
  if(suite AND cases GREATER 0)
    math(EXPR timeout "${CASE_TIMEOUT} * ${cases}")
    math(EXPR cost "${CASE_COST} * ${cases}")
    string(APPEND script
      "add_test([==[${PREFIX}.${suite}]==] [==[${EXECUTABLE}]==] [==[--sb_suite=${suite}]==])\n"
      "set_tests_properties([==[${PREFIX}.${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " TIMEOUT ${timeout} COST ${cost})\n")
  endif()
  set(cases 0)
endmacro()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # "Suite." (a typed suite adds "  # TypeParam = ..."), then "  Case" lines.
  string(REGEX REPLACE " +#.*" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    _sb_flush_suite()
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)$")
    # Disabled cases do not run under a suite's filter.
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      math(EXPR cases "${cases} + 1")
    endif()
  endif()
endforeach()
_sb_flush_suite()

file(WRITE "${OUTPUT}.new" "${script}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
