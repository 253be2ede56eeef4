# Run after a 32-bit DLL whose __stdcall functions are exported without
# their "@<bytes>" suffix (ld --kill-at) is linked. The import library ld
# writes beside it names the undecorated symbols, which no caller compiled
# against the header refers to; this rewrites it from the export list that
# ld wrote (--output-def: "Name = Name@8 @1"), so that callers link against
# the decorated symbols and import the undecorated names, as a board maker's
# DLL exports them.
#   cmake -DEXPORTS=<ld's .def> -DDLL=<dll name> -DIMPLIB=<import library>
#         -DDLLTOOL=<dlltool> -P UndecoratedImports.cmake
file(STRINGS ${EXPORTS} lines)
set(decorated "LIBRARY ${DLL}\nEXPORTS\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+([^ \t]+)[ \t]*=[ \t]*([^ \t]+)(.*)$")
    # Name = Name@8 @1 [DATA]: the decorated name is what callers link to.
    set(name ${CMAKE_MATCH_2})
    set(rest ${CMAKE_MATCH_3})
  elseif(line MATCHES "^[ \t]+([^ \t]+)(.*)$")
    set(name ${CMAKE_MATCH_1})
    set(rest ${CMAKE_MATCH_2})
  else()
    continue()
  endif()
  string(APPEND decorated "    ${name}")
  if(rest MATCHES "DATA")
    string(APPEND decorated " DATA")
  endif()
  string(APPEND decorated "\n")
endforeach()
set(decoratedDef ${IMPLIB}.def)
file(WRITE ${decoratedDef} "${decorated}")
# -k: the import entries drop the suffix; the symbols keep it.
execute_process(COMMAND ${DLLTOOL} -k -d ${decoratedDef} -D ${DLL} -l ${IMPLIB} COMMAND_ERROR_IS_FATAL ANY)
