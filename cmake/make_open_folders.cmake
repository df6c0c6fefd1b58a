# Run by `cmake --install` before it installs anything (see install_folders.cmake): makes each
# of `folders` under the installation's prefix, every folder it makes on the way 0755.
function(make_open_folder folder)
  if(IS_DIRECTORY "${folder}")
    return()
  endif()
  cmake_path(GET folder PARENT_PATH parent)
  make_open_folder("${parent}")
  file(MAKE_DIRECTORY "${folder}")
  file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

foreach(folder IN LISTS folders)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
  make_open_folder("$ENV{DESTDIR}${folder}")
endforeach()
