# The direction of the layers, proved at configuration (no ring of links) and by building: each probe is a one-line source that includes a
# header while compiled as part of a target. A probe that must fail passes only when the compiler
# cannot find that header (the target does not see the folder); a probe that must build passes when
# it compiles. One ctest entry, layers, builds them all in one run of the build tool and names each
# wrong probe (run_probes.cmake); they are not part of the build.
set(PROCYRA_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/run_probes.cmake)

function(procyra_layer_probe target header expect)
  # A probe of a header that does not exist would "fail" for the wrong reason and prove nothing.
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
    message(FATAL_ERROR "Layer probe of ${target}: ${header} does not exist")
  endif()
  string(MAKE_C_IDENTIFIER "${target}_${header}" id)
  set(name layer_probe_${id})
  set(source ${CMAKE_BINARY_DIR}/layer_probes/${id}.cpp)
  file(WRITE ${source}.new "#include \"${header}\"\n")
  file(COPY_FILE ${source}.new ${source} ONLY_IF_DIFFERENT)
  file(REMOVE ${source}.new)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${target})
  set_property(GLOBAL APPEND_STRING PROPERTY PROCYRA_LAYER_PROBES "${name}|${header}|${expect}|${source}|$<TARGET_OBJECTS:${name}>\n")
endfunction()

# The ctest entry of every probe declared before it.
function(procyra_layer_probes_entry)
  get_property(probes GLOBAL PROPERTY PROCYRA_LAYER_PROBES)
  set(list ${CMAKE_BINARY_DIR}/layer_probes/probes.txt)
  file(GENERATE OUTPUT ${list} CONTENT "${probes}")
  # The build tool keeps going past the probes that must fail.
  set(keepGoing -k)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(keepGoing -k0)
  endif()
  add_test(NAME layers
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPROBES=${list} -DKEEP_GOING=${keepGoing}
      -P ${PROCYRA_LAYER_CHECK_SCRIPT})
  # The probes run the build tool in the build folder.
  set_tests_properties(layers PROPERTIES RESOURCE_LOCK build_folder LABELS layers)
endfunction()

# The main program's libraries link one way: a ring of any length among the given targets (through
# what each links, publicly or privately) stops the configuration with the libraries of the ring.
function(procyra_refuse_link_rings)
  foreach(target IN LISTS ARGN)
    set_property(GLOBAL PROPERTY PROCYRA_LINK_VISIT_${target} "")
  endforeach()
  foreach(target IN LISTS ARGN)
    _procyra_visit_links(${target} "" "${ARGN}")
  endforeach()
endfunction()

function(_procyra_visit_links target path checked)
  get_property(state GLOBAL PROPERTY PROCYRA_LINK_VISIT_${target})
  if(state STREQUAL "done")
    return()
  endif()
  if(state STREQUAL "open")
    list(FIND path ${target} at)
    list(SUBLIST path ${at} -1 ring)
    list(APPEND ring ${target})
    list(JOIN ring " -> " ring)
    message(FATAL_ERROR "The main program's libraries link in a ring: ${ring}. Libraries link one way; "
      "a call that must go the other way is a hook the higher library installs at start-up.")
  endif()
  set_property(GLOBAL PROPERTY PROCYRA_LINK_VISIT_${target} open)
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  set(next "")
  foreach(entry IN LISTS links interface)
    # Entries may be generator expressions ($<LINK_ONLY:...>): take every checked name they hold.
    string(REGEX MATCHALL "[A-Za-z0-9_]+" names "${entry}")
    foreach(name IN LISTS names)
      if(NOT name STREQUAL target AND name IN_LIST checked)
        list(APPEND next ${name})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES next)
  foreach(name IN LISTS next)
    _procyra_visit_links(${name} "${path};${target}" "${checked}")
  endforeach()
  set_property(GLOBAL PROPERTY PROCYRA_LINK_VISIT_${target} done)
endfunction()
