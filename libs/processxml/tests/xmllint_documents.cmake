# Validates every process XML document the library's tests kept against the installed schema with
# xmllint; fails on the first document that does not validate, or when none was kept.
# Each test entry keeps its documents in a subfolder; files at the top are left from older runs.
file(GLOB documents "${DOCUMENTS}/*/*.xml")
list(LENGTH documents count)
if(count EQUAL 0)
  message(FATAL_ERROR "No documents were kept in ${DOCUMENTS}.")
endif()
foreach(document ${documents})
  execute_process(COMMAND ${XMLLINT} --noout --schema ${SCHEMA} ${document}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${document} does not validate:\n${output}")
  endif()
endforeach()
message(STATUS "${count} documents validate against ${SCHEMA}.")
