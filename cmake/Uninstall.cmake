# Takes back what `cmake --install` put in place, as its manifest lists it, and the folders of
# worldpage's own that this leaves empty:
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
foreach(path IN LISTS installed)
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(folder_name "${folder}" NAME)
  file(GLOB left "${folder}/*")
  if(folder_name STREQUAL "worldpage" AND IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
