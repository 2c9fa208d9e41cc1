# Every library here is a Debian package listed in scripts/packages.txt.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)
add_library(varnowe::uthash INTERFACE IMPORTED)
target_include_directories(varnowe::uthash SYSTEM INTERFACE ${UTHASH_INCLUDE_DIR})

if(VARNOWE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VARNOWE_BENCH)
  find_package(benchmark REQUIRED)
endif()
