# Run at the end of `cmake --install`: rebuilds the MIME and desktop-entry caches of the data
# folder just installed into, so a recording is known by type and opens with the program at
# once, also for a per-user installation in ~/.local. Skipped when staging for another machine
# (DESTDIR, or CPack's staging folder): there the package manager's triggers do it.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()
set(share "${CMAKE_INSTALL_PREFIX}/share")
find_program(update_mime update-mime-database)
find_program(update_desktop update-desktop-database)
if(update_mime)
  message(STATUS "Updating the MIME database in ${share}/mime")
  execute_process(COMMAND ${update_mime} "${share}/mime")
endif()
if(update_desktop)
  message(STATUS "Updating the desktop entries' MIME cache in ${share}/applications")
  execute_process(COMMAND ${update_desktop} "${share}/applications")
endif()
