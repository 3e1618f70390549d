# Run by CTest before the tests (see quenlow_discover_tests): lists the tests of one test program
# and writes a CTest file that runs them in groups, each group one process of the program.
#   TEST_EXECUTABLE  the program; TEST_EXECUTOR what runs it (empty or a launcher command)
#   GROUP_SIZE       how many tests of one suite share a process at most
#   TEST_PROPERTIES  CTest properties of every group; CTEST_FILE the file written
cmake_minimum_required(VERSION 3.25)

function(quote out)
  set(text "")
  foreach(arg IN LISTS ARGN)
    if(arg MATCHES "[^-./:a-zA-Z0-9_=]")
      string(APPEND text " [==[${arg}]==]")
    else()
      string(APPEND text " ${arg}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(script "")
# Adds one group: Name, then the tests' full names.
function(add_group name)
  list(JOIN ARGN ":" filter)
  quote(command ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" "--gtest_filter=${filter}")
  quote(properties ${TEST_PROPERTIES})
  string(APPEND script "add_test([==[${name}]==]${command})\n")
  if(properties)
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES${properties})\n")
  endif()
  set(script "${script}" PARENT_SCOPE)
endfunction()

execute_process(
  COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
  TIMEOUT 120
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
endif()

# The listing holds "Suite." lines, each followed by "  Test" lines; either may end in a comment
# ("  # GetParam() = ..."). Names are identifiers joined by '/', so they need no escaping in a
# filter; a ';' of a comment would split the CMake list, so comments go first.
string(REGEX REPLACE " +#[^\n]*" "" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  elseif(NOT line MATCHES "^  ")
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    list(APPEND suites "${suite}")
    set("tests_of_${suite}" "")
  else()
    string(STRIP "${line}" test)
    list(APPEND "tests_of_${suite}" "${suite}.${test}")
  endif()
endforeach()

# A suite of up to GROUP_SIZE tests is one group named after it; a larger one is cut into groups
# "Suite#1", "Suite#2"... A group of one test is named after the test. A long table cut into a
# test per kind is instantiated as "Apart/Suite": each of its tests runs in a process of its own,
# so that the kinds run side by side.
foreach(suite IN LISTS suites)
  set(tests ${tests_of_${suite}})
  list(LENGTH tests count)
  if(count EQUAL 0)
    continue()
  endif()
  set(group_size ${GROUP_SIZE})
  if(suite MATCHES "^Apart/")
    set(group_size 1)
  endif()
  set(first 0)
  set(part 0)
  while(first LESS count)
    math(EXPR part "${part} + 1")
    list(SUBLIST tests ${first} ${group_size} members)
    math(EXPR first "${first} + ${group_size}")
    if(group_size EQUAL 1)
      set(name "${members}")
    elseif(count LESS_EQUAL group_size)
      set(name "${suite}")
    else()
      set(name "${suite}#${part}")
    endif()
    add_group("${name}" ${members})
  endwhile()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
