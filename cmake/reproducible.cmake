# The same source gives the same package, byte for byte, wherever and whenever it is built.
# SKORDAVANE_DATE_EPOCH is the release's time, from the first entry of data/changelog, or
# SOURCE_DATE_EPOCH when the builder sets it (as reproducible builds do); it dates the manual page
# and the metainfo's release and stamps the package's files. The build's own paths stay out of
# the program, except in the sanitizers' build, whose reports and debugging want them.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(SKORDAVANE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  file(STRINGS ${CMAKE_SOURCE_DIR}/data/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" release_time "${trailer}")
  execute_process(COMMAND date -u -d "${release_time}" +%s
                  OUTPUT_VARIABLE SKORDAVANE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE date_failed)
  if(date_failed OR NOT SKORDAVANE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "data/changelog: the first entry's time '${release_time}' cannot be read")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog)
endif()
execute_process(COMMAND date -u -d "@${SKORDAVANE_DATE_EPOCH}" +%Y-%m-%d
                OUTPUT_VARIABLE SKORDAVANE_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

if(NOT SKORDAVANE_SANITIZE)
  # GCC tries the last map first: the build folder's, which may lie inside the source's.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
endif()
