# How a GoogleTest program's cases reach CTest.
#
#   korva_add_gtests(TARGET [PREFIX p] [SHARDS n] [TIMEOUT s] [FILTER f]
#                    [SKIP_WHEN text] [ENVIRONMENT VAR=value ...])
#
# The program is registered as SHARDS entries, `<PREFIX><TARGET>.<i>of<n>`,
# each running one share of the cases in one process (GoogleTest's own
# GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX split). One process per case would
# start the program, Qt and, on the server, the demo plant's template again
# for every case; under the sanitizers that start-up was most of the suite's
# CPU time. A shard's output on failure names the failing cases; one case
# runs with `build/tests/<area>/<program> --gtest_filter=Suite.Case`.
# SKIP_WHEN: a text the program prints only when it skipped as a whole; the
# shard is then reported skipped.
#
# The environment is set here, as a list, for every entry: registering it
# through gtest_discover_tests' PRE_TEST mode kept only the first variable
# of a list (CMake 3.25), so a program meant for the server ran on the
# embedded engine.
#
# Every program registered is remembered (property KORVA_GTEST_PROGRAMS) for
# the check of readable case names.
function(korva_add_gtests target)
  cmake_parse_arguments(T "" "PREFIX;SHARDS;TIMEOUT;FILTER;SKIP_WHEN" "ENVIRONMENT" ${ARGN})
  if(NOT T_SHARDS)
    set(T_SHARDS 4)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 900)
  endif()
  set(args "")
  if(T_FILTER)
    list(APPEND args "--gtest_filter=${T_FILTER}")
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name "${T_PREFIX}${target}.${number}of${T_SHARDS}")
    add_test(NAME ${name} COMMAND ${target} ${args})
    set(environment ${T_ENVIRONMENT} "GTEST_TOTAL_SHARDS=${T_SHARDS}" "GTEST_SHARD_INDEX=${index}")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${T_TIMEOUT})
    if(T_SKIP_WHEN)
      set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "${T_SKIP_WHEN}")
    endif()
  endforeach()
  get_property(programs GLOBAL PROPERTY KORVA_GTEST_PROGRAMS)
  if(NOT "$<TARGET_FILE:${target}>" IN_LIST programs)
    set_property(GLOBAL APPEND PROPERTY KORVA_GTEST_PROGRAMS "$<TARGET_FILE:${target}>")
  endif()
endfunction()

# The same program a second time against the throwaway PostgreSQL server
# (KORVA_TEST_ENGINE=postgresql). Without KORVA_PG_TEST_URI the program skips
# as a whole before any case starts and prints the text below
# (tests/support/pg_test_database.h), so no failure can hide behind it.
function(korva_add_gtests_on_server target)
  cmake_parse_arguments(T "" "" "ENVIRONMENT" ${ARGN})
  korva_add_gtests(${target} PREFIX "postgresql." ${T_UNPARSED_ARGUMENTS}
    SKIP_WHEN "postgresql run skipped: no test server"
    ENVIRONMENT ${T_ENVIRONMENT} "KORVA_TEST_ENGINE=postgresql")
endfunction()
