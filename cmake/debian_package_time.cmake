# Read by CPack before it packs: the package's files and archives carry the release's time, the
# one the build took from data/changelog, unless whoever packs sets SOURCE_DATE_EPOCH (CPack
# follows it).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_SKORDAVANE_DATE_EPOCH}")
endif()
