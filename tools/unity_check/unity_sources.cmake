# The sources each target compiles inside its unity batch, written at the end of the configuration
# to unity_sources.list in the build folder: one "target source" line each (the source relative to
# the checkout), sorted. tools/unity_check.sh compares it with the list that the last build file by
# file passed with (tools/unity_sources.list) and compiles the new lines alone.
include(${CMAKE_CURRENT_LIST_DIR}/../link_check/targets.cmake)

function(procyra_write_unity_sources)
  procyra_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      if(relative MATCHES "^\\.\\./" OR path MATCHES "^${PROJECT_BINARY_DIR}/")
        continue()  # generated
      endif()
      list(APPEND lines "${target} ${relative}")
    endforeach()
  endforeach()
  list(SORT lines)
  list(JOIN lines "\n" text)
  file(WRITE ${PROJECT_BINARY_DIR}/unity_sources.list.new "${text}\n")
  file(COPY_FILE ${PROJECT_BINARY_DIR}/unity_sources.list.new ${PROJECT_BINARY_DIR}/unity_sources.list ONLY_IF_DIFFERENT)
  file(REMOVE ${PROJECT_BINARY_DIR}/unity_sources.list.new)
endfunction()
