# Run by CTest before the tests (a test include file that tests/CMakeLists.txt writes for each
# test executable): one CTest test per GoogleTest suite of the executable, each running that
# suite's tests in one process with --gtest_filter. The suites are listed again only when the
# executable is newer than the list written last time.
#
# A process per suite rather than per test case: a sanitized test executable takes about half a
# second to start and exit (loading, shadow memory, the leak check at exit), which for a thousand
# cases was most of the test run on a two-core machine.

# vyl_suite_tests(<executable> <list file> <working folder> <command before the executable>
#                 <test properties>)
function(vyl_suite_tests executable list_file run_dir launcher properties)
  if(NOT EXISTS "${list_file}" OR "${executable}" IS_NEWER_THAN "${list_file}")
    _vyl_list_suites("${executable}" "${run_dir}" "${launcher}" suites status)
    if(NOT status EQUAL 0)
      # A test that fails with what the executable said, listed again at the next run.
      get_filename_component(name "${executable}" NAME)
      add_test("${name}.listing" ${launcher} "${executable}" --gtest_list_tests)
      set_tests_properties("${name}.listing" PROPERTIES WORKING_DIRECTORY "${run_dir}")
      return()
    endif()
    _vyl_write_suite_tests("${list_file}" "${executable}" "${run_dir}" "${launcher}" "${properties}" "${suites}")
  endif()
  include("${list_file}")
endfunction()

# The suite names in the order the executable lists them; a suite line is the only kind that
# starts without indentation and ends its name with a dot (typed suites add "  # TypeParam").
function(_vyl_list_suites executable run_dir launcher out_suites out_status)
  execute_process(COMMAND ${launcher} "${executable}" --gtest_list_tests
                  WORKING_DIRECTORY "${run_dir}" TIMEOUT 120
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  set(${out_status} "${status}" PARENT_SCOPE)
  if(NOT status EQUAL 0)
    return()
  endif()
  # Matched on the whole text: parameter values on the case lines may hold characters that
  # would split or group a CMake list.
  string(REGEX MATCHALL "\n[A-Za-z_][A-Za-z0-9_/]*\\." lines "\n${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n(.*)\\.$" "\\1" suite "${line}")
    list(APPEND suites "${suite}")
  endforeach()
  set(${out_suites} "${suites}" PARENT_SCOPE)
endfunction()

function(_vyl_write_suite_tests list_file executable run_dir launcher properties suites)
  set(command "")
  foreach(word IN LISTS launcher)
    string(APPEND command " [==[${word}]==]")
  endforeach()
  set(quoted_properties "")
  foreach(word IN LISTS properties)
    string(APPEND quoted_properties " [==[${word}]==]")
  endforeach()
  set(content "")
  foreach(suite IN LISTS suites)
    string(APPEND content "add_test([==[${suite}]==]${command} [==[${executable}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${run_dir}]==]${quoted_properties})\n")
  endforeach()
  file(WRITE "${list_file}" "${content}")
endfunction()
