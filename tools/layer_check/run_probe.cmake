# Builds one layer probe (see layer_check.cmake) and judges the outcome: EXPECT is FAILS (the header
# must not be found from the target) or BUILDS.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "FAILS")
  if(status EQUAL 0)
    message(FATAL_ERROR "${TARGET}: ${HEADER} is visible, but this target must not see it")
  endif()
  string(FIND "${output}" "${HEADER}: No such file or directory" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${TARGET}: the probe failed for another reason than the missing header:\n${output}")
  endif()
else()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TARGET}: ${HEADER} must be visible to this target:\n${output}")
  endif()
endif()
