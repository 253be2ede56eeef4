# The Windows installer (NSIS) and zip, one of each per architecture, holding
# logger.exe, tarnix.dll (the simulated board; a real board's DLL of the same
# name replaces it), logview.exe, logconvert.exe and readme.txt, all in one
# folder; the installer adds Start menu entries for logger and logview. Built
# on Linux: Debian's makensis makes the installer.
#
#   cpack -G NSIS --config <build>/CPackConfig.cmake   logger-<version>-win64.exe
#   cpack -G ZIP --config <build>/CPackConfig.cmake    logger-<version>-win64.zip
#
# Installed silently with `/S` (and `/D=<folder>`, last), removed silently
# with `Uninstall.exe /S`, which deletes exactly the files it installed and
# then the folder if it is empty.
include_guard(GLOBAL)

# The window programs: the logger's from src/ui, the viewer's from
# src/viewer.
install(TARGETS logger logview RUNTIME DESTINATION ${LOGGER_INSTALL_APPDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/windows-readme.txt DESTINATION ${LOGGER_INSTALL_APPDIR} RENAME readme.txt)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(logger_windows_arch win64)
  # A 64-bit installer, so that it runs where 32-bit programs cannot, and
  # Program Files is the 64-bit one.
  set(CPACK_NSIS_EXECUTABLE ${PROJECT_SOURCE_DIR}/packaging/windows/makensis-amd64)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
else()
  set(logger_windows_arch win32)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
endif()

# Values reach CPack as written here, backslashes and quotes of the NSIS
# lines included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME logger)
set(CPACK_PACKAGE_VENDOR "logger developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "records an acquisition board's sample stream into log files")
set(CPACK_PACKAGE_FILE_NAME logger-${PROJECT_VERSION}-${logger_windows_arch})
set(CPACK_PACKAGE_INSTALL_DIRECTORY logger)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY logger-${logger_windows_arch})
set(CPACK_STRIP_FILES ON)
# The zip unpacks into a folder of its name rather than loose files.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_NSIS_PACKAGE_NAME "logger ${PROJECT_VERSION} (${logger_windows_arch})")
set(CPACK_NSIS_DISPLAY_NAME "logger ${PROJECT_VERSION} (${logger_windows_arch})")
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
# A second installation replaces the first instead of mixing with it.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The programs write (logger) and open (logview) log files in the folder they
# start in; Program Files is not writable, so their Start menu entries start
# them in the shared Documents folder (the installer runs for all users),
# where the logger's files then are. logview.exe installs itself from
# src/viewer/win32 into the same folder.
set(CPACK_NSIS_CREATE_ICONS_EXTRA "\n    SetOutPath \"$DOCUMENTS\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "")
foreach(program logger logview)
  if(TARGET ${program})
    string(APPEND CPACK_NSIS_CREATE_ICONS_EXTRA
      "\n    CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\${program}.lnk\" \"$INSTDIR\\${program}.exe\"")
    string(APPEND CPACK_NSIS_DELETE_ICONS_EXTRA "\n    Delete \"$SMPROGRAMS\\$MUI_TEMP\\${program}.lnk\"")
  endif()
endforeach()
string(APPEND CPACK_NSIS_CREATE_ICONS_EXTRA "\n    SetOutPath \"$INSTDIR\"")
if(TARGET logger)
  set(CPACK_NSIS_INSTALLED_ICON_NAME logger.exe)
endif()

include(CPack)
