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
  # Eighty test binaries each carry the whole instrumented engine. Position-
  # dependent executables drop a million load-time relocations apiece and
  # compressed line tables still symbolise: together they cut the build's disk
  # use by a third.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>
                   -Wl,--compress-debug-sections=zlib)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
