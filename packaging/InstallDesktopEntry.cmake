# Run by `cmake --install` (and CPack): installs the desktop entry with the absolute path of the
# program in the prefix being installed into, so the menu entry works from that path alone.
# Set before: TAVREL_DESKTOP_ENTRY (the configured entry), TAVREL_CONFIGURED_EXEC (the path it
# names), TAVREL_INSTALL_BINDIR and TAVREL_INSTALL_APPLICATIONS (relative to the prefix).
set(exec "${CMAKE_INSTALL_PREFIX}/${TAVREL_INSTALL_BINDIR}/tavrel")
file(READ "${TAVREL_DESKTOP_ENTRY}" entry)
# TryExec takes the path as it is; Exec needs quotes around a path with a space or another
# character its syntax reserves.
set(quoted "${exec}")
if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  set(quoted "\"${quoted}\"")
endif()
string(REPLACE "TryExec=${TAVREL_CONFIGURED_EXEC}" "TryExec=${exec}" entry "${entry}")
string(REPLACE "Exec=${TAVREL_CONFIGURED_EXEC} " "Exec=${quoted} " entry "${entry}")
get_filename_component(name "${TAVREL_DESKTOP_ENTRY}" NAME)
get_filename_component(dir "${TAVREL_DESKTOP_ENTRY}" DIRECTORY)
set(staged "${dir}/install-staging/${name}")
file(WRITE "${staged}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TAVREL_INSTALL_APPLICATIONS}" TYPE FILE
  FILES "${staged}")
