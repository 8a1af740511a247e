# Run after each build of the test program: writes one ctest entry per googletest suite into
# OUTPUT. An entry runs the whole suite in one process; its output names every case, the failing
# ones included. Suite names keep ctest's lines short enough for a 100-column terminal.
# Arguments (-D): TEST_EXECUTABLE, OUTPUT, WORKING_DIRECTORY, TIMEOUT; suites whose names match
# the regular expression FIXTURE_SUITES also require the ctest fixture FIXTURE and run with
# FIXTURE_ENVIRONMENT (NAME=VALUE) set.
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# Parameter comments may hold ';', which would split CMake's lists.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ...").
  if(line MATCHES "^([^ .][^ .]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(extra "")
    if(FIXTURE_SUITES AND suite MATCHES "${FIXTURE_SUITES}")
      set(extra " FIXTURES_REQUIRED [==[${FIXTURE}]==] ENVIRONMENT [==[${FIXTURE_ENVIRONMENT}]==]")
    endif()
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " TIMEOUT ${TIMEOUT}${extra})\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
