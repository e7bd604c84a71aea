# GoogleTest suites registered with CTest. The fuzz build carries no tests.

if(NOT KIT_FUZZ)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# kit_add_gtest(<name> SOURCES <files...> [LIBRARIES <targets...>] [DEFINITIONS <defs...>])
# Builds one test program and registers each of its test cases with CTest.
function(kit_add_gtest name)
  if(KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# Benchmarks: programs that print their own figures (speed, memory). They are not part of
# the default build (CI does not wait for them): `./kit bench` builds the `benchmarks`
# target and runs each; the tests never do.
set(KIT_BENCHMARK_DIR "${CMAKE_BINARY_DIR}/benchmarks")
if(NOT KIT_FUZZ AND NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()

# kit_add_benchmark(<name> SOURCES <files...> [LIBRARIES <targets...>])
function(kit_add_benchmark name)
  if(KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KIT_BENCHMARK_DIR}" EXCLUDE_FROM_ALL TRUE)
  add_dependencies(benchmarks ${name})
endfunction()

# Programs that users run. Each follows the kit's command-line convention (base/cli); the
# convention test runs every one of them with --help, --version and a wrong argument.
# kit_user_program(<target> [COMMANDS <names...>] [OWN_COMMAND_LINE])
#   COMMANDS: the program's commands, each also asked for its --help.
#   OWN_COMMAND_LINE: the command line is the system's own (ExecTorvik): only a lone --help
#   and --version are the convention's; a wrong argument is not tried.
function(kit_user_program target)
  if(KIT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(arg "OWN_COMMAND_LINE" "" "COMMANDS" ${ARGN})
  string(JOIN "," commands ${arg_COMMANDS})
  set(own 0)
  if(arg_OWN_COMMAND_LINE)
    set(own 1)
  endif()
  set_property(GLOBAL APPEND PROPERTY KIT_USER_PROGRAMS "${target}")
  set_property(GLOBAL PROPERTY KIT_USER_PROGRAM_${target} "$<TARGET_FILE:${target}>\t${own}\t${commands}")
  set_property(GLOBAL PROPERTY KIT_USER_PROGRAM_COMMANDS_${target} ${arg_COMMANDS})
endfunction()

# After every program is declared: the list the convention test reads, one line a program
# (path, own command line 0/1, commands), and the test itself.
function(kit_add_program_convention_test)
  if(KIT_FUZZ)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY KIT_USER_PROGRAMS)
  set(lines "")
  foreach(target IN LISTS targets)
    get_property(line GLOBAL PROPERTY KIT_USER_PROGRAM_${target})
    string(APPEND lines "${line}\n")
  endforeach()
  set(list_file "${CMAKE_BINARY_DIR}/kit_user_programs.txt")
  file(GENERATE OUTPUT "${list_file}" CONTENT "${lines}")
  kit_add_gtest(kit_program_convention_tests
      SOURCES "${CMAKE_SOURCE_DIR}/base/tests/program_convention_test.cpp"
      LIBRARIES kit_base kit_test_support
      DEFINITIONS KIT_USER_PROGRAMS_FILE="${list_file}")
  add_dependencies(kit_program_convention_tests ${targets})
  # The tests are listed from the program list when the test program is linked: a changed
  # list relinks it.
  set_property(TARGET kit_program_convention_tests APPEND PROPERTY LINK_DEPENDS "${list_file}")
endfunction()
