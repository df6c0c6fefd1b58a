# The hardening Debian builds its packages with, for the native program: stack protection, the C
# library's checked string and memory functions (they need the optimiser, so not in a Debug build)
# and a relocation table made read-only once every symbol is bound at start-up. The sanitizers'
# build goes without: it checks more, and the checked functions would hide faults from it.
if(NOT EMSCRIPTEN AND NOT SKORDAVANE_SANITIZE)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
