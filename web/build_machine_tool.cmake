# A tool that runs during a cross build (the font converter) is compiled by the build machine's
# own compiler: the programs of the build are for another machine. Sets ${name}_COMMAND. The
# compiler lists the headers it read, so that a tool is built again when one of them changes.
function(build_machine_tool name source)
  find_program(BUILD_MACHINE_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(output ${CMAKE_BINARY_DIR}/build-machine/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-machine
    COMMAND ${BUILD_MACHINE_CXX} -std=c++20 -O2 -MD -MF ${output}.d -o ${output} ${source} ${ARGN}
    DEPENDS ${source}
    DEPFILE ${output}.d
    COMMENT "Building ${name} for the build machine")
  set(${name}_COMMAND ${output} PARENT_SCOPE)
endfunction()
