# The AppStream metainfo, from data/io.github.skordavane.Skordavane.metainfo.xml: the version,
# the release's day and, when the project's public address is known, its home page and
# screenshots there (left out while it is not: the metainfo names no address it cannot vouch
# for). Included by the build; also run as a script, for its test:
#   cmake -DTEMPLATE=... -DOUTPUT=... -DPUBLIC_URL=... -DVERSION=... -DRELEASE_DATE=... -P metainfo.cmake

# The pictures of the README (docs/), as the public address serves them beside it.
set(METAINFO_SCREENSHOTS
    "title|The title screen"
    "menu|The menu of the eight minigames, each with its best score"
    "minigame-1|Vurorud Ovodizi: shoot through the gap in the wall to cut the rope"
    "minigame-3|Zoriraz Evazod: knock the missiles back before they reach the wall"
    "minigame-6|Vidida Duzu: keep the ball in the court with your shots")

function(write_metainfo template output public_url version release_date)
  set(links "")
  if(public_url)
    if(NOT public_url MATCHES "^https?://[^ \t\n<>\"]+$")
      message(FATAL_ERROR "SKORDAVANE_PUBLIC_URL '${public_url}' is not an http or https address")
    endif()
    string(REGEX REPLACE "/+$" "" public_url "${public_url}")
    string(REPLACE "&" "&amp;" public_url "${public_url}")
    string(APPEND links "  <url type=\"homepage\">${public_url}</url>\n  <screenshots>\n")
    set(kind " type=\"default\"")
    foreach(entry IN LISTS METAINFO_SCREENSHOTS)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 name)
      list(GET entry 1 caption)
      string(APPEND links "    <screenshot${kind}>\n"
                          "      <caption>${caption}</caption>\n"
                          "      <image>${public_url}/docs/${name}.png</image>\n"
                          "    </screenshot>\n")
      set(kind "")
    endforeach()
    string(APPEND links "  </screenshots>")
  endif()
  set(PROJECT_VERSION "${version}")
  set(SKORDAVANE_RELEASE_DATE "${release_date}")
  set(SKORDAVANE_METAINFO_LINKS "${links}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  write_metainfo("${TEMPLATE}" "${OUTPUT}" "${PUBLIC_URL}" "${VERSION}" "${RELEASE_DATE}")
endif()
