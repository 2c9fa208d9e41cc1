# Libraries that the first frame does not need (network, audio, window, some
# image formats, physics ...) are opened on the first call of one of their
# functions instead of at process start, where the dynamic linker would map
# and relocate them and everything they depend on before main runs. A lazy
# library is replaced in the link by a small static library of same-named
# functions that jump through a table filled by dlopen/dlsym (see
# LazyLibrary.cpp.in). The functions are those the shared library exports
# under the given name prefixes; a data symbol stays unresolved, so the link
# says so. Only for x86-64; elsewhere libraries link as usual.
set(varnowe_lazy_default OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(varnowe_lazy_default ON)
endif()
option(VARNOWE_LAZY_LIBRARIES "Open libraries the first frame does not need on their first use" ${varnowe_lazy_default})

set(VARNOWE_LAZY_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/LazyLibrary.cpp.in)

# Sets <out_var> to the target that stands for the shared library <file>:
# the lazy stub library, or <file> itself.
function(varnowe_lazy_library file out_var)
  cmake_parse_arguments(LAZY "" "" "PREFIXES" ${ARGN})
  set(${out_var} ${file} PARENT_SCOPE)
  if(NOT VARNOWE_LAZY_LIBRARIES OR NOT file MATCHES "\\.so(\\.[0-9.]+)?$" OR NOT EXISTS ${file})
    return()
  endif()
  get_filename_component(real ${file} REALPATH)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${real} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed OR NOT headers MATCHES "SONAME +([^ \n]+)")
    return()
  endif()
  set(soname ${CMAKE_MATCH_1})
  string(MAKE_C_IDENTIFIER "varnowe_lazy_${soname}" id)
  if(NOT TARGET ${id})
    execute_process(COMMAND ${CMAKE_NM} -D --defined-only --format=posix ${real}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
      return()
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    set(functions)
    foreach(line ${lines})
      if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@@?[^ ]*)? [TWi] ")
        continue()
      endif()
      set(name ${CMAKE_MATCH_1})
      foreach(prefix ${LAZY_PREFIXES})
        string(FIND "${name}" "${prefix}" at)
        if(at EQUAL 0)
          list(APPEND functions ${name})
          break()
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES functions)
    list(SORT functions)
    if(NOT functions)
      return()
    endif()
    set(LAZY_ID ${id})
    set(LAZY_SONAME ${soname})
    set(LAZY_NAMES)
    set(LAZY_FUNCTIONS)
    set(LAZY_SLOTS)
    set(index 0)
    foreach(name ${functions})
      string(APPEND LAZY_NAMES "    \"${name}\",\n")
      string(APPEND LAZY_FUNCTIONS
        "  .globl ${name}\n  .hidden ${name}\n  .type ${name}, %function\n${name}:\n"
        "  jmp *${id}_slots+${index}*8(%rip)\n  .size ${name}, .-${name}\n"
        "${id}_entry_${index}:\n  mov $${index}, %r11d\n  jmp ${id}_enter\n")
      string(APPEND LAZY_SLOTS "  .quad ${id}_entry_${index}\n")
      math(EXPR index "${index} + 1")
    endforeach()
    set(source ${PROJECT_BINARY_DIR}/lazy/${id}.cpp)
    configure_file(${VARNOWE_LAZY_TEMPLATE} ${source} @ONLY)
    add_library(${id} STATIC ${source})
    target_link_libraries(${id} PRIVATE ${CMAKE_DL_LIBS})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${real})
  endif()
  set(${out_var} ${id} PARENT_SCOPE)
endfunction()

# Makes the shared libraries that the imported target <target> links lazy,
# or those of them whose file name matches ONLY.
function(varnowe_lazy_target target)
  cmake_parse_arguments(LAZY "" "ONLY" "PREFIXES" ${ARGN})
  if(NOT VARNOWE_LAZY_LIBRARIES)
    return()
  endif()
  get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT libraries)
    return()
  endif()
  set(replaced)
  foreach(library ${libraries})
    get_filename_component(file_name "${library}" NAME)
    set(stand_in ${library})
    if(NOT LAZY_ONLY OR file_name MATCHES "${LAZY_ONLY}")
      varnowe_lazy_library(${library} stand_in PREFIXES ${LAZY_PREFIXES})
    endif()
    list(APPEND replaced ${stand_in})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${replaced}")
endfunction()
