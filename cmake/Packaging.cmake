# The Debian package, made by CPack's DEB generator after a Release build:
#   cpack -G DEB   (scripts/package does the whole of it)
# Its version is the project version; its dependencies are worked out from
# the libraries the programs link.

set(CPACK_PACKAGE_NAME dravgate)
set(CPACK_PACKAGE_VENDOR "the Dravgate developers")
set(CPACK_PACKAGE_CONTACT "Dravgate developers <dravgate@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "caller-verification door for Linux BBS software")
# Debian shows the description as it stands: lines are kept under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Dravgate is a door that the bulletin board system starts for a caller who\n"
  "has just logged on. It reads the BBS's drop file (DOOR32.SYS, DOOR.SYS,\n"
  "CHAIN.TXT or DORINFO), talks to the caller over the line and asks a known\n"
  "caller for the mother's maiden name on record: after three wrong answers\n"
  "the door ends the call, hanging up a socket or serial line; on a\n"
  "pseudo-terminal the BBS decides.\n"
  "A new caller enrols a maiden name. Every step goes to an activity log.\n"
  "\n"
  "The package holds the door, drav, a native stdio door for Linux BBS\n"
  "software, and dravedit, the SysOp's editor of the door's records, with\n"
  "their manual pages, the installation guide, and sample drop files and\n"
  "opening screens.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# The manual pages name the installed paths, so configure the build with
# CMAKE_INSTALL_PREFIX=/usr for the package (scripts/package does).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The manual pages are the programs' reference; a fresh system has no man.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS man-db)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)


# Debian looks for two more files in the package's doc directory: the
# licence under the name "copyright", and a changelog whose newest entry is
# this version. They go into the .deb only, through a script that CPack runs
# into the package's root before the project's own install rules.
set(deb_dir ${CMAKE_BINARY_DIR}/debian)
# The entry's date is the last commit's, so that two builds of one commit
# make the same package. SOURCE_DATE_EPOCH, when set, wins; a tree outside
# git takes the manual pages' date.
set(deb_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(deb_epoch STREQUAL "")
  execute_process(COMMAND git -C "${CMAKE_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE deb_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT deb_epoch MATCHES "^[0-9]+$")
  execute_process(COMMAND date -u -d "${DRAV_MANUAL_DATE}" +%s
    OUTPUT_VARIABLE deb_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
# string(TIMESTAMP) formats the time SOURCE_DATE_EPOCH gives.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${deb_epoch}")
string(TIMESTAMP deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
file(CONFIGURE OUTPUT ${deb_dir}/changelog CONTENT
"dravgate (@PROJECT_VERSION@) unstable; urgency=medium

  * Dravgate @PROJECT_VERSION@: the door drav and the editor dravedit, with
    manual pages, the installation guide and examples.

 -- @CPACK_PACKAGE_CONTACT@  @deb_date@
" @ONLY)
file(CONFIGURE OUTPUT ${deb_dir}/install.cmake CONTENT [=[
# file(INSTALL) puts DESTDIR, the package's root, in front by itself.
set(doc "@CPACK_PACKAGING_INSTALL_PREFIX@/@CMAKE_INSTALL_DOCDIR@")
# The directories 0755 whatever the umask of the package build.
set(drav_install_dirs "${doc}")
include("@CMAKE_SOURCE_DIR@/cmake/InstallDirs.cmake")
file(INSTALL "@CMAKE_SOURCE_DIR@/LICENSE" DESTINATION "${doc}" RENAME copyright)
file(INSTALL "@deb_dir@/changelog" DESTINATION "${doc}")
execute_process(COMMAND "@GZIP_PROGRAM@" -9 -n -f "$ENV{DESTDIR}${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
]=] @ONLY)
set(CPACK_INSTALL_SCRIPTS ${deb_dir}/install.cmake)

include(CPack)
