# The one-definition check: a class, struct, union or enum defined two different ways in the objects
# of one program links silently and misbehaves at random. odrcheck compares the definitions in the
# debug information of the objects this build already compiled, so nothing is compiled again; it
# runs as the test OneDefinitionCheck (label odr).
if(NOT TARGET odrcheck)
  message(STATUS "libdw not found: the one-definition check is not built")
  return()
endif()
set(odr_objects)
foreach(sub IN LISTS VELTOR_READER_LIBRARIES VELTOR_SUBSYSTEMS)
  if(TARGET veltor_${sub})
    list(APPEND odr_objects $<TARGET_OBJECTS:veltor_${sub}>)
  endif()
endforeach()
list(APPEND odr_objects $<TARGET_OBJECTS:datatool_objects>)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/odr/program_objects.txt CONTENT "$<JOIN:${odr_objects},\n>\n")
# Each test program too, with the engine it links: a test's helper must not redefine an engine name.
set(odr_each)
foreach(test_target IN LISTS VELTOR_TEST_TARGETS)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/odr/${test_target}_objects.txt
       CONTENT "$<JOIN:$<TARGET_OBJECTS:${test_target}>,\n>\n")
  list(APPEND odr_each --each @${CMAKE_BINARY_DIR}/odr/${test_target}_objects.txt)
endforeach()
add_test(NAME OneDefinitionCheck COMMAND odrcheck @${CMAKE_BINARY_DIR}/odr/program_objects.txt ${odr_each})
set_tests_properties(OneDefinitionCheck PROPERTIES LABELS odr)

# The case the check exists for: two files that define one class two ways. Compiled apart (never in
# one batch, which would fail to compile instead) and never linked; the check must name the class.
add_library(odr_fixture OBJECT ${PROJECT_SOURCE_DIR}/tests/data/odr/flag_set_a.cpp
                               ${PROJECT_SOURCE_DIR}/tests/data/odr/flag_set_b.cpp)
set_target_properties(odr_fixture PROPERTIES UNITY_BUILD OFF)
# Full debug information whatever the build's own level: the check reads the types from it.
target_compile_options(odr_fixture PRIVATE -g)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/odr/fixture_objects.txt CONTENT "$<JOIN:$<TARGET_OBJECTS:odr_fixture>,\n>\n")
add_test(NAME OneDefinitionCheckFindsAClassDefinedTwoWays
         COMMAND odrcheck @${CMAKE_BINARY_DIR}/odr/fixture_objects.txt)
set_tests_properties(OneDefinitionCheckFindsAClassDefinedTwoWays PROPERTIES LABELS odr
  PASS_REGULAR_EXPRESSION "game::FlagSet is defined 2 different ways")


# Objects without type information (-g0) give the check nothing to compare: it must fail, never pass.
add_library(odr_fixture_without_debug_info OBJECT ${PROJECT_SOURCE_DIR}/tests/data/odr/flag_set_a.cpp)
set_target_properties(odr_fixture_without_debug_info PROPERTIES UNITY_BUILD OFF)
target_compile_options(odr_fixture_without_debug_info PRIVATE -g0)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/odr/fixture_without_debug_info_objects.txt
     CONTENT "$<JOIN:$<TARGET_OBJECTS:odr_fixture_without_debug_info>,\n>\n")
add_test(NAME OneDefinitionCheckFailsOnObjectsWithoutDebugInformation
         COMMAND sh -c [=[out=$("$0" "$1" 2>&1); status=$?; echo "$out"; test $status -eq 2 && echo "$out" | grep -q "no type definitions to compare"]=]
                 $<TARGET_FILE:odrcheck> @${CMAKE_BINARY_DIR}/odr/fixture_without_debug_info_objects.txt)
set_tests_properties(OneDefinitionCheckFailsOnObjectsWithoutDebugInformation PROPERTIES LABELS odr)
