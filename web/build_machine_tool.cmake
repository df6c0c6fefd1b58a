# A tool that runs during a cross build (the font converter) is compiled by the build machine's
# own compiler: the programs of the build are for another machine. Sets ${name}_COMMAND.
function(build_machine_tool name source)
  find_program(BUILD_MACHINE_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(output ${CMAKE_BINARY_DIR}/build-machine/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-machine
    COMMAND ${BUILD_MACHINE_CXX} -std=c++20 -O2 -o ${output} ${source} ${ARGN}
    DEPENDS ${source}
    COMMENT "Building ${name} for the build machine")
  set(${name}_COMMAND ${output} PARENT_SCOPE)
endfunction()
