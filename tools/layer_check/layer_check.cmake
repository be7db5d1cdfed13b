# The direction of the layers, proved by building: each probe is a one-line source that includes a
# header while compiled as part of a target. A probe that must fail passes only when the compiler
# cannot find that header (the target does not see the folder); a probe that must build passes when
# it compiles. ctest runs them; they are not part of the build.
set(PROCYRA_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/run_probe.cmake)

function(procyra_layer_probe target header expect)
  string(MAKE_C_IDENTIFIER "${target}_${header}" id)
  set(name layer_probe_${id})
  set(source ${CMAKE_BINARY_DIR}/layer_probes/${id}.cpp)
  file(WRITE ${source}.new "#include \"${header}\"\n")
  file(COPY_FILE ${source}.new ${source} ONLY_IF_DIFFERENT)
  file(REMOVE ${source}.new)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${target})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DTARGET=${name} -DHEADER=${header}
      -DEXPECT=${expect} -P ${PROCYRA_LAYER_CHECK_SCRIPT})
  # The probes run the build tool in the build folder, one at a time.
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK build_folder LABELS layers)
endfunction()
