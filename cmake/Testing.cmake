# mk_add_gtest(NAME SOURCES... LIBS...): a GoogleTest program registered with CTest.
# Natively every test case becomes a CTest test; in the cross builds the program runs once under
# its emulator (Wine, qemu-user), since listing the cases would start it at build time.
# A test program is named after its folder and subject: <module>_<subject>_tests, or
# <module>_tests for a folder's main one (system_ for tests/, robustness_ for tests/robustness/).
# Scripted tests of a real window are named <module>_<platform>_<case> (editor_wine_session).
function(mk_add_gtest name)
  if(NOT name MATCHES "^[a-z0-9]+(_[a-z0-9]+)*_tests$")
    message(FATAL_ERROR "test program ${name}: name it <module>_<subject>_tests")
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine LABELS "wine;${T_LABELS}")
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "emulated;${T_LABELS}")
  else()
    include(GoogleTest)
    # Effects created by tests keep their settings in the build tree, not in the user's home.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}"
                         ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config")
  endif()
endfunction()
