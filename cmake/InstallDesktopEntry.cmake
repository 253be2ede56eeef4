# Runs at install time (packaging/CMakeLists.txt calls it): writes the desktop
# entry, whose Exec names the installed program by its full path, and
# installs it. Only the installation knows that path: `cmake --install
# --prefix` may change the prefix, and CPack installs with the package's
# prefix under DESTDIR.
#
# Expects LOGGER_DESKTOP_TEMPLATE (the entry with @LOGGER_EXEC@),
# LOGGER_DESKTOP_FILE (where to write it in the build tree, named as
# installed), LOGGER_PROGRAM (the program's path under the prefix) and
# LOGGER_DESKTOP_DIR (the entry's folder under the prefix).

cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE prefix)
set(program "${prefix}/${LOGGER_PROGRAM}")
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "the desktop entry cannot name \"${program}\": it holds a line break")
endif()

# Exec's rules: % is doubled; a path with a reserved character is quoted,
# with " ` $ \ escaped inside the quotes; then, as in any string value of the
# file, every backslash is doubled.
set(exec "${program}")
string(REPLACE "%" "%%" exec "${exec}")
set(quote FALSE)
foreach(reserved IN ITEMS " " "\t" "\"" "'" "\\" ">" "<" "~" "|" "&" "$" "*" "?" "#" "(" ")" "`")
  string(FIND "${exec}" "${reserved}" at)
  if(at GREATER_EQUAL 0)
    set(quote TRUE)
  endif()
endforeach()
string(FIND "${exec}" ";" at)  # not in the list above: a list separator there
if(at GREATER_EQUAL 0)
  set(quote TRUE)
endif()
if(quote)
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" LOGGER_EXEC "${exec}")

configure_file("${LOGGER_DESKTOP_TEMPLATE}" "${LOGGER_DESKTOP_FILE}" @ONLY)
file(INSTALL "${LOGGER_DESKTOP_FILE}"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/${LOGGER_DESKTOP_DIR}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
