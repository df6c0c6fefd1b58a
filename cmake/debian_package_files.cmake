# Run by CPack on the package's files before it packs them. The program moves to usr/games, as
# Debian keeps games, and the desktop entry names it there, for /usr/games is not on every PATH
# (root's, for one). It and its helper for --submit are stripped as Debian strips a program: no
# symbols, and none of the compiler's notes (.comment, .note).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
# CPack makes usr/ itself, with the packer's umask; the installation made the folders in it open.
file(CHMOD "${root}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# bin/ holds nothing else; renamed, the folder keeps the installation's permissions.
file(RENAME "${root}/bin" "${root}/games")
execute_process(COMMAND "${CPACK_SKORDAVANE_STRIP}" --remove-section=.comment --remove-section=.note
                        "${root}/games/skordavane" "${root}/libexec/skordavane/skordavane-submit"
                COMMAND_ERROR_IS_FATAL ANY)
set(entry "${root}/share/applications/skordavane.desktop")
file(READ "${entry}" text)
string(REPLACE "\nExec=skordavane" "\nExec=/usr/games/skordavane" text "${text}")
file(WRITE "${entry}" "${text}")
