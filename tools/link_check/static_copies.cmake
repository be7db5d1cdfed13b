# One copy of each static library's state per program: a static library that two shared libraries
# link holds its statics twice, once in each, where the program holds them once. Run at the end of
# the configuration, in every build type; the configuration stops naming the library and both shared
# libraries. A shared library's link line is what CMake gives the linker: its own links and,
# through each of them, what that one passes on (a static library's private links included).
#
# Two properties say where a copy per library is meant:
#   PROCYRA_COPY_PER_LIBRARY on a static library: every shared library keeps its own copy, hidden
#     from the others (the library hides it in each, see procyra_copy_per_library).
#   PROCYRA_PROGRAM_PART on a shared library: a part of one program, built shared for the tests
#     only; its parts are one module in the program, so even such a static library may reach only one
#     of them.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

# The static library is kept apart in every separate shared library and program that links it (a
# host window each): the linker makes its names local there, so no copy stands in for another's (a
# test program's own copy does not answer for the program's parts it loads). The parts of the
# program do not hide it: the one part that holds it serves the parts above it.
function(procyra_copy_per_library target)
  set(kind $<TARGET_PROPERTY:TYPE>)
  set(linked $<OR:$<STREQUAL:${kind},SHARED_LIBRARY>,$<STREQUAL:${kind},MODULE_LIBRARY>,$<STREQUAL:${kind},EXECUTABLE>>)
  set(part $<BOOL:$<TARGET_PROPERTY:PROCYRA_PROGRAM_PART>>)
  target_link_options(${target} INTERFACE "$<$<AND:${linked},$<NOT:${part}>>:LINKER:--exclude-libs,lib${target}.a>")
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON PROCYRA_COPY_PER_LIBRARY ON)
endfunction()

# The part of the program holds the whole of each static library for itself and the parts above it,
# which see the library's headers through it and link no copy of their own. In the test build the
# part is a shared library and exports all of it; in the program the part is static and the program
# links the library once.
function(procyra_part_holds part)
  get_target_property(type ${part} TYPE)
  foreach(library IN LISTS ARGN)
    if(type STREQUAL "SHARED_LIBRARY")
      target_link_options(${part} PRIVATE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${library}> -Wl,--no-whole-archive")
    endif()
  endforeach()
  procyra_link_passing_headers(${part} ${ARGN})
endfunction()

# A shared library whose headers show a static library's headers links the static library privately
# and passes on only its include folders: whoever links the shared library gets no copy of its own.
function(procyra_link_passing_headers target)
  foreach(library IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE ${library})
    target_include_directories(${target} PUBLIC $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

# The targets a link entry names (entries may be generator expressions such as $<LINK_ONLY:x>).
function(_procyra_link_names entries out)
  set(names "")
  foreach(entry IN LISTS entries)
    # Split at the generator expressions' marks, keeping the "::" of imported names.
    string(REPLACE "::" "@@" entry "${entry}")
    string(REGEX MATCHALL "[A-Za-z0-9_.+@-]+" words "${entry}")
    foreach(word IN LISTS words)
      string(REPLACE "@@" "::" word "${word}")
      if(TARGET ${word})
        get_target_property(real ${word} ALIASED_TARGET)
        if(real)
          set(word ${real})
        endif()
        list(APPEND names ${word})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# What a target passes on to whoever links it, itself included, closed over what those pass on.
function(_procyra_passed_on target out)
  get_property(known GLOBAL PROPERTY PROCYRA_PASSED_ON_${target} SET)
  if(NOT known)
    set_property(GLOBAL PROPERTY PROCYRA_PASSED_ON_${target} ${target})  # a ring ends here
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    set(closure ${target})
    if(interface)
      _procyra_link_names("${interface}" names)
      foreach(name IN LISTS names)
        _procyra_passed_on(${name} below)
        list(APPEND closure ${below})
      endforeach()
    endif()
    list(REMOVE_DUPLICATES closure)
    set_property(GLOBAL PROPERTY PROCYRA_PASSED_ON_${target} ${closure})
  endif()
  get_property(closure GLOBAL PROPERTY PROCYRA_PASSED_ON_${target})
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# What the linker gets for the target: its own links and what each of them passes on.
function(_procyra_link_line target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  set(line "")
  if(links)
    _procyra_link_names("${links}" names)
    foreach(name IN LISTS names)
      _procyra_passed_on(${name} below)
      list(APPEND line ${below})
    endforeach()
    list(REMOVE_DUPLICATES line)
  endif()
  set(${out} ${line} PARENT_SCOPE)
endfunction()

function(procyra_refuse_static_copies)
  procyra_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(linked "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      continue()
    endif()
    _procyra_link_line(${target} line)
    get_target_property(part ${target} PROCYRA_PROGRAM_PART)
    foreach(name IN LISTS line)
      get_target_property(type ${name} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND linked ${name})
        set_property(GLOBAL APPEND PROPERTY PROCYRA_STATIC_IN_${name} ${target})
        if(part)
          set_property(GLOBAL APPEND PROPERTY PROCYRA_STATIC_IN_PARTS_${name} ${target})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES linked)
  list(SORT linked)
  set(faults "")
  foreach(name IN LISTS linked)
    get_target_property(perLibrary ${name} PROCYRA_COPY_PER_LIBRARY)
    if(perLibrary)
      get_property(holders GLOBAL PROPERTY PROCYRA_STATIC_IN_PARTS_${name})
    else()
      get_property(holders GLOBAL PROPERTY PROCYRA_STATIC_IN_${name})
    endif()
    list(LENGTH holders count)
    if(count GREATER 1)
      list(JOIN holders ", " holders)
      list(APPEND faults "${name}: ${holders}")
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " faults)
    message(FATAL_ERROR "Static libraries linked into more than one shared library, each of which "
      "would hold its own copy of their state where the program holds one:\n  ${faults}\nLink each "
      "into one shared library (one part of the program), make it shared, or, for a copy that each "
      "separate library keeps apart, call procyra_copy_per_library().")
  endif()
endfunction()
