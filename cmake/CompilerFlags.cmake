# Warnings for our own targets only; third-party headers come in as SYSTEM.
add_compile_options(-Wall -Wextra)

if(VARNOWE_SANITIZE)
  # One instrumented build for library and tests: a mixed build hides
  # container overflows that cross the boundary.
  # float-cast-overflow is outside GCC's "undefined" group: a float past
  # int's range cast to int is as undefined as any other case.
  add_compile_options(-O1 -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
