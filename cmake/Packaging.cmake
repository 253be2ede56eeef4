# Installation and the Debian package. The programs and the board library
# install themselves from their own folders; packaging/ adds the desktop
# entry, the icons, the manual page and the documentation.
#
#   cmake --install <build> --prefix <dir>     installs into <dir>
#   cpack --config <build>/CPackConfig.cmake   makes logger_<version>_<arch>.deb
include_guard(GLOBAL)

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)

set(LOGGER_PACKAGE_MAINTAINER "logger maintainers <maintainers@users.noreply.c-seed-24033483.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME logger)
set(CPACK_PACKAGE_VENDOR "logger developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LOGGER_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "records an acquisition board's sample stream into log files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories the package creates are readable by everyone, whatever the
# umask of whoever builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_NAME logger)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LOGGER_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above comes first, as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "logger programs an analog-input acquisition board, receives its 32-bit
sample words by DMA and appends them to a log file in one of four formats:
the raw buffers, one line per sample, one row per scan of all channels, or
a fixed-column listing. logconvert turns a raw log into any of the text
formats, byte for byte as the logger would have written it. logview plots
a recording in any of the four formats, also while a run is still writing it.
.
The package includes libtarnix, a simulated board library with two boards,
which a real board's library of the same name can replace.")
# Run-time dependencies (Qt, the C++ library) as dpkg-shlibdeps finds them;
# libtarnix comes with the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/logs/")

include(CPack)
