# Writes a language file's lines as a C++ header of UTF-8 string literals,
# one a slot, so that the program's built-in texts are the file's own and no
# second copy of them is kept by hand.
#   cmake -DINPUT=ru.dat -DOUTPUT=ru_lines.h -DNAME=kRussianFileLines -P embed_language_file.cmake
# Every byte becomes a \x escape, so no text (braces, quotes, backslashes)
# can end a literal early. Lines end at CR LF, LF or CR; a break at the end
# of the file starts no further line. A backslash followed by n stands for a
# line break in every line of these files.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${hex}")
string(REGEX REPLACE "^\\\\xef\\\\xbb\\\\xbf" "" bytes "${bytes}")
string(FIND "${bytes}" "\\x00" nul)
if(NOT nul EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds a NUL byte")
endif()
string(REPLACE "\\x0d\\x0a" "\\x0a" bytes "${bytes}")
string(REPLACE "\\x0d" "\\x0a" bytes "${bytes}")
string(REGEX REPLACE "\\\\x0a$" "" bytes "${bytes}")
string(REPLACE "\\x0a" "\",\n    \"" bytes "${bytes}")
string(REPLACE "\\x5c\\x6e" "\\x0a" bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${source}: change that file, not this one.\n"
  "#pragma once\n\n"
  "#include <string_view>\n\n"
  "namespace tessellon::generated {\n\n"
  "inline constexpr std::string_view ${NAME}[] = {\n"
  "    \"${bytes}\",\n"
  "};\n\n"
  "}  // namespace tessellon::generated\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
