# The LZMA SDK's C decoder of 7z archives, compiled from the 7-Zip sources that tools/setup.sh
# fetched (Debian's source package), for both builds: packages are read in-process with it.
# Only the decoders the package can need are built; PPMd is left out (Z7_PPMD_SUPPORT is not
# defined), so an archive that uses it is refused instead of reaching that decoder.
set(_lzma "${TARNWICK_DEPS}/7zip-src/C")
if(NOT EXISTS "${_lzma}/7zArcIn.c")
  message(FATAL_ERROR "The LZMA SDK sources were not found in ${_lzma}; run tools/setup.sh first")
endif()
set(LZMA_SDK_SOURCES
  "${_lzma}/7zArcIn.c" "${_lzma}/7zDec.c" "${_lzma}/7zBuf.c" "${_lzma}/7zStream.c"
  "${_lzma}/7zCrc.c" "${_lzma}/7zCrcOpt.c" "${_lzma}/CpuArch.c"
  "${_lzma}/LzmaDec.c" "${_lzma}/Lzma2Dec.c"
  "${_lzma}/Bra.c" "${_lzma}/Bra86.c" "${_lzma}/BraIA64.c" "${_lzma}/Bcj2.c" "${_lzma}/Delta.c")
set(LZMA_SDK_INCLUDE "${_lzma}")
# On x86 the SDK reads its little-endian numbers with unaligned loads on purpose
# (MY_CPU_LE_UNALIGN in CpuArch.h); the sanitizers are told not to count those as faults.
set(LZMA_SDK_OPTIONS -w)
if(TARNWICK_SANITIZE)
  # Last among the options, after any -fsanitize that would turn the check back on.
  list(APPEND LZMA_SDK_OPTIONS -fno-sanitize=alignment)
endif()
add_library(lzma_sdk STATIC ${LZMA_SDK_SOURCES})
target_include_directories(lzma_sdk SYSTEM PUBLIC "${_lzma}")
target_compile_options(lzma_sdk PRIVATE ${LZMA_SDK_OPTIONS})
set_target_properties(lzma_sdk PROPERTIES POSITION_INDEPENDENT_CODE ON)
