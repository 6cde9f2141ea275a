# Real pictures written by ImageMagick at build time, for the pre-flight tests and as the
# picture reader's fuzz corpus. Small ones keep fuzzing fast; WITH_DEFAULTS adds the default
# pictures that ship beside the program and full-size variants of the boot logo.
#
# preflight_sample_pictures(<folder> <target> [WITH_DEFAULTS])
find_program(TARNWICK_CONVERT convert REQUIRED)

function(_preflight_convert outputs folder name)
  add_custom_command(OUTPUT "${folder}/${name}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${TARNWICK_CONVERT}" ${ARGN}
    VERBATIM)
  set(${outputs} ${${outputs}} "${folder}/${name}" PARENT_SCOPE)
endfunction()

function(preflight_sample_pictures folder target)
  cmake_parse_arguments(S "WITH_DEFAULTS" "" "" ${ARGN})
  set(_files)
  set(_colour -size 16x12 gradient:red-blue)
  # 64 rows of distinct colours: too many for a 4-bit palette, so the bitmap takes 8 bits.
  set(_palette -size 12x64 gradient:red-blue -type Palette)
  _preflight_convert(_files "${folder}" baseline.jpg ${_colour} -quality 80 "JPEG:${folder}/baseline.jpg")
  _preflight_convert(_files "${folder}" progressive.jpg ${_colour} -interlace Plane "JPEG:${folder}/progressive.jpg")
  _preflight_convert(_files "${folder}" grayscale.jpg ${_colour} -colorspace Gray "JPEG:${folder}/grayscale.jpg")
  _preflight_convert(_files "${folder}" cmyk.jpg ${_colour} -colorspace CMYK "JPEG:${folder}/cmyk.jpg")
  _preflight_convert(_files "${folder}" png-named.jpg ${_colour} "PNG:${folder}/png-named.jpg")
  _preflight_convert(_files "${folder}" bitmap24.bmp ${_colour} -type TrueColor -compress None "BMP3:${folder}/bitmap24.bmp")
  _preflight_convert(_files "${folder}" bitmap32.bmp ${_colour} -alpha set -type TrueColorAlpha "BMP:${folder}/bitmap32.bmp")
  _preflight_convert(_files "${folder}" bitmap8.bmp ${_palette} -compress None "BMP3:${folder}/bitmap8.bmp")
  _preflight_convert(_files "${folder}" bitmap8-rle.bmp ${_palette} -compress RLE "BMP3:${folder}/bitmap8-rle.bmp")
  if(S_WITH_DEFAULTS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(_defaults logo.jpg idle_channel.bmp singleipc.bmp versionlogo.bmp)
    list(TRANSFORM _defaults PREPEND "${folder}/defaults/")
    add_custom_command(OUTPUT ${_defaults}
      COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/make_pictures.py" "${folder}/defaults"
      DEPENDS "${PROJECT_SOURCE_DIR}/tools/make_pictures.py"
      VERBATIM)
    list(APPEND _files ${_defaults})
    set(_logo "${folder}/defaults/logo.jpg")
    foreach(_variant IN ITEMS "logo-progressive.jpg;-interlace;Plane" "logo-1920x1080.jpg;-resize;1920x1080!")
      list(POP_FRONT _variant _name)
      add_custom_command(OUTPUT "${folder}/${_name}"
        COMMAND "${TARNWICK_CONVERT}" "${_logo}" ${_variant} "JPEG:${folder}/${_name}"
        DEPENDS "${_logo}"
        VERBATIM)
      list(APPEND _files "${folder}/${_name}")
    endforeach()
  endif()
  add_custom_target(${target} ALL DEPENDS ${_files})
endfunction()
