# Takes back what `cmake --install` put in place, as its manifest lists it: every file, then every
# folder that the install made, once nothing is left in it (a file of the user's own keeps its
# folder):
#
#   sudo cmake -P cmake/Uninstall.cmake                       (the manifest of build/)
#   cmake -DMANIFEST=OTHER/install_manifest.txt -P cmake/Uninstall.cmake

if(NOT DEFINED MANIFEST)
  set(MANIFEST build/install_manifest.txt)
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No manifest at ${MANIFEST}: nothing was installed from that build, or it was removed.")
endif()

file(STRINGS "${MANIFEST}" installed)
set(folders "")
foreach(path IN LISTS installed)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND folders "${path}")
  elseif(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()
# The deepest first, so that a folder emptied by its own folders' going goes too.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(NOT left)
    message(STATUS "Removing: ${folder}")
    file(REMOVE "${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
