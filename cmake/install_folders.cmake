# `cmake --install` makes the folders it installs into with the installer's umask: under umask
# 0027 they would be 0750, and no other user could reach the game.
# install_open_folders(FOLDER... [COMPONENT NAME] [EXCLUDE_FROM_ALL]), called before the install()
# rules of that component, has the installation make those folders (relative to the prefix)
# first: each one it makes, the prefix too when it is new, is 0755; folders that are there
# already are left as they are.
function(install_open_folders)
  cmake_parse_arguments(PARSE_ARGV 0 arg EXCLUDE_FROM_ALL COMPONENT "")
  set(options)
  if(arg_COMPONENT)
    list(APPEND options COMPONENT ${arg_COMPONENT})
  endif()
  if(arg_EXCLUDE_FROM_ALL)
    list(APPEND options EXCLUDE_FROM_ALL)
  endif()
  install(CODE "set(folders \"${arg_UNPARSED_ARGUMENTS}\")
                include(\"${CMAKE_SOURCE_DIR}/cmake/make_open_folders.cmake\")"
          ${options})
endfunction()
