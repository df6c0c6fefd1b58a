# Run by CPack once it has packed. The package is an ar archive whose three members carry the
# modes that the builder's umask gave the files CPack wrote for them (0640 under umask 0027).
# Each is made 0644, as dpkg-deb writes them, so that any umask packs the same bytes: the mode is
# an 8-byte field at byte 40 of each member's 60-byte header, written over in place.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE "${package}" size)
  set(at 8)  # past the archive's "!<arch>\n"
  while(at LESS size)
    file(READ "${package}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 end_of_header)
    if(NOT end_of_header STREQUAL "`\n")
      message(FATAL_ERROR "${package}: no ar member's header at byte ${at}")
    endif()
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=$2 conv=notrunc status=none"
                            sh "${package}" ${mode_at}
                    COMMAND_ERROR_IS_FATAL ANY)
    # Each member's data is padded to an even length.
    math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
