# Writes the board page's files into one C++ source, so the board serves them from itself.
# Called with -DOUTPUT=... -DINPUTS=a,b,c (the files' paths: those of board/page, and the limits
# the build writes from the game's headers).
set(text "// Made by board/embed_page.cmake from board/page; edit those files instead.\n")
string(APPEND text "#include \"board/board_page.h\"\n\nnamespace board {\n\n")
string(APPEND text "const std::vector<PageFile>& pageFiles() {\n")
string(APPEND text "    static const std::vector<PageFile> files = {\n")
string(REPLACE "," ";" INPUTS "${INPUTS}")
foreach(input ${INPUTS})
  get_filename_component(name ${input} NAME)
  file(READ ${input} content)
  string(APPEND text "        {\"${name}\", R\"PAGE(${content})PAGE\"},\n")
endforeach()
string(APPEND text "    };\n    return files;\n}\n\n}  // namespace board\n")
file(WRITE ${OUTPUT} "${text}")
