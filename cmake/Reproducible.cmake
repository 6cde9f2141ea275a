# Two builds of one commit give the same programs, byte for byte: the linker leaves the link
# time out of the Windows file header (the build stamp comes from SOURCE_DATE_EPOCH instead,
# see package/CMakeLists.txt). ELF files carry no such time.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
