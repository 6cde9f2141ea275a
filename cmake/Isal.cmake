# ISA-L, for its carry-less-multiply CRC-32 with run-time CPU dispatch: Debian's shared library
# natively; for Windows the static library that tools/setup.sh builds from Debian's sources.
# Either way the target `isal` carries the library and the <isa-l/...> include folder.
if(WIN32)
  set(_isal "${TARNWICK_DEPS}/isal-mingw")
  if(NOT EXISTS "${_isal}/lib/libisal.a" OR NOT EXISTS "${_isal}/include/isa-l/crc.h")
    message(FATAL_ERROR "ISA-L for MinGW not found in ${_isal}; run tools/setup.sh first")
  endif()
  add_library(isal STATIC IMPORTED)
  set_target_properties(isal PROPERTIES IMPORTED_LOCATION "${_isal}/lib/libisal.a")
  target_include_directories(isal SYSTEM INTERFACE "${_isal}/include")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
  find_path(ISAL_CRC_INCLUDE_DIR isa-l/crc.h HINTS ${ISAL_INCLUDE_DIRS} REQUIRED)
  add_library(isal INTERFACE)
  target_link_libraries(isal INTERFACE PkgConfig::ISAL)
  target_include_directories(isal SYSTEM INTERFACE "${ISAL_CRC_INCLUDE_DIR}")
endif()
