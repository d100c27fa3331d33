# Run at install time, before any file is installed: makes each directory of
# drav_install_dirs (relative to the install prefix, or absolute), and every
# missing one above it, with mode 0755. CMake's own install makes them with
# mkdir under the umask of the run, so a SysOp or a package build under
# umask 077 would get directories that no other user may enter. Directories
# that are there already are left as they are: on a hand install they are
# the system's. DESTDIR, the package's root when CPack installs, goes in
# front.
foreach(dir IN LISTS drav_install_dirs)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(dir "$ENV{DESTDIR}${dir}")
  # The missing ones, from the deepest up; then made from the top down.
  set(missing)
  while(NOT IS_DIRECTORY "${dir}")
    list(PREPEND missing "${dir}")
    get_filename_component(up "${dir}" DIRECTORY)
    if(up STREQUAL dir)
      break()
    endif()
    set(dir "${up}")
  endwhile()
  foreach(make IN LISTS missing)
    file(MAKE_DIRECTORY "${make}")
    file(CHMOD "${make}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
endforeach()
