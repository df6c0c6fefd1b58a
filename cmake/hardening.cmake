# The hardening Debian builds its packages with, for the native program: stack protection, the C
# library's checked string and memory functions (they need the optimiser, so not in a Debug build)
# and a relocation table made read-only once every symbol is bound at start-up; where the compiler
# takes it (x86), every place an indirect jump or call may land is marked, so that a corrupted
# pointer cannot land anywhere else on a processor that checks. The sanitizers' build goes without:
# it checks more, and the checked functions would hide faults from it.
if(NOT EMSCRIPTEN AND NOT SKORDAVANE_SANITIZE)
  include(CheckCXXCompilerFlag)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  check_cxx_compiler_flag(-fcf-protection SKORDAVANE_HAS_CF_PROTECTION)
  if(SKORDAVANE_HAS_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
