# Runs a generator and fails unless the file it writes is the committed one,
# byte for byte: a committed generated file that no longer matches its
# generator (edited by hand, or the generator changed) fails the build's tests.
#
#   cmake -DGENERATOR=<program> -DCOMMITTED=<file> -DOUTPUT=<file> -P compare_generated.cmake
#
# The generator is run as `<program> <OUTPUT>`.
foreach(var GENERATOR COMMITTED OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare_generated.cmake: ${var} is not set")
  endif()
endforeach()
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}" "${OUTPUT}" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  find_program(DIFF_PROGRAM diff)
  if(DIFF_PROGRAM)
    execute_process(COMMAND "${DIFF_PROGRAM}" -u "${COMMITTED}" "${OUTPUT}")
  endif()
  message(FATAL_ERROR "${COMMITTED} differs from what ${GENERATOR} writes (${OUTPUT}). "
                      "If the generator is right, regenerate the file: ${GENERATOR} ${COMMITTED}")
endif()
message(STATUS "${COMMITTED}: the same bytes as the generator writes")
