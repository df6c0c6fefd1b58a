# Run by CPack on the package's files before it packs them. The program moves to usr/games, as
# Debian keeps games, and the desktop entry names it there, for /usr/games is not on every PATH
# (root's, for one). It and its helper for --submit are stripped as Debian strips a program: no
# symbols, and none of the compiler's notes (.comment, .note).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/bin/skordavane" "${root}/games/skordavane")
file(REMOVE_RECURSE "${root}/bin")  # nothing else is in it
execute_process(COMMAND "${CPACK_SKORDAVANE_STRIP}" --remove-section=.comment --remove-section=.note
                        "${root}/games/skordavane" "${root}/libexec/skordavane/skordavane-submit"
                COMMAND_ERROR_IS_FATAL ANY)
set(entry "${root}/share/applications/skordavane.desktop")
file(READ "${entry}" text)
string(REPLACE "\nExec=skordavane" "\nExec=/usr/games/skordavane" text "${text}")
file(WRITE "${entry}" "${text}")
