# Installation that follows the filesystem hierarchy and still keeps the picture beside the
# executable: both in <prefix>/lib/worldpage, with a link in the binaries' folder for PATH. The
# private folder is lib/ itself, not GNUInstallDirs' library folder, which Debian makes
# architecture-specific (lib/x86_64-linux-gnu) for shared libraries alone.

set(WORLDPAGE_PRIVATE_DIR lib/worldpage)
# Folders as Debian ships them whatever the umask of the build (a user's is often 0002); files get
# install()'s own modes, 0644 and 0755 for the executable.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(RELATIVE_PATH WORLDPAGE_LINK_TARGET /${CMAKE_INSTALL_BINDIR} /${WORLDPAGE_PRIVATE_DIR}/worldpage)

# Every folder the install puts files in. Those it makes, which did not exist before, are listed in
# its manifest too, so that taking the install back removes them once they are empty, and no other.
set(WORLDPAGE_INSTALL_FOLDERS ${WORLDPAGE_PRIVATE_DIR} ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/applications
  ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR}/docs ${CMAKE_INSTALL_DATADIR}/metainfo ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
foreach(size ${WORLDPAGE_ICON_SIZES})
  list(APPEND WORLDPAGE_INSTALL_FOLDERS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "set(WORLDPAGE_INSTALL_FOLDERS \"${WORLDPAGE_INSTALL_FOLDERS}\")")
install(CODE [[
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  foreach(folder IN LISTS WORLDPAGE_INSTALL_FOLDERS)
    set(path "${root}")
    string(REPLACE "/" ";" parts "${folder}")
    foreach(part IN LISTS parts)
      set(path "${path}/${part}")
      if(NOT IS_DIRECTORY "${path}")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
]])

install(TARGETS worldpage RUNTIME DESTINATION ${WORLDPAGE_PRIVATE_DIR})
# A stripped install drops what Debian's own stripping drops too: the compiler's notes.
install(CODE "set(WORLDPAGE_EXECUTABLE \"${WORLDPAGE_PRIVATE_DIR}/worldpage\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note
      "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${WORLDPAGE_EXECUTABLE}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
]])
# The sample as made from the source, whatever lies beside the built program meanwhile.
install(FILES ${WORLDPAGE_PACKAGED_PICTURE} DESTINATION ${WORLDPAGE_PRIVATE_DIR} RENAME 503.bmp)
install(CODE "set(WORLDPAGE_BIN_DIR \"${CMAKE_INSTALL_BINDIR}\")
  set(WORLDPAGE_LINK_TARGET \"${WORLDPAGE_LINK_TARGET}\")")
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE [[
  set(bin_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${WORLDPAGE_BIN_DIR}")
  file(REMOVE "${bin_dir}/worldpage")
  file(CREATE_LINK "${WORLDPAGE_LINK_TARGET}" "${bin_dir}/worldpage" SYMBOLIC)
  message(STATUS "Installing: ${bin_dir}/worldpage -> ${WORLDPAGE_LINK_TARGET}")
  # In the manifest too, so that taking the install back takes the link.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bin_dir}/worldpage")
]])

install(FILES resources/org.worldpage.Worldpage.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual page and the Debian changelog, compressed as Debian's policy asks.
foreach(document worldpage.1 debian/changelog)
  get_filename_component(name ${document} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/resources/${document} > ${CMAKE_BINARY_DIR}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/${document} VERBATIM)
  list(APPEND compressed_documents ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(documents ALL DEPENDS ${compressed_documents})
install(FILES ${CMAKE_BINARY_DIR}/worldpage.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz resources/debian/copyright README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What the README links to, where its links lead from the installed copy too.
install(FILES docs/benchmarks.md docs/developing.md docs/languages-and-accessibility.md docs/packaging.md docs/robustness.md
  docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The picture lives beside the executable by design, where the program looks for it: said to
# lintian in the Debian package alone, whose prefix is /usr, where lintian looks.
install(CODE "set(WORLDPAGE_LINTIAN_OVERRIDES \"${CMAKE_SOURCE_DIR}/resources/debian/lintian-overrides\")
  set(WORLDPAGE_LINTIAN_DIR \"${CMAKE_INSTALL_DATADIR}/lintian/overrides\")")
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    file(INSTALL "${WORLDPAGE_LINTIAN_OVERRIDES}" DESTINATION "/usr/${WORLDPAGE_LINTIAN_DIR}" RENAME worldpage)
  endif()
]])
install(FILES resources/org.worldpage.Worldpage.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${WORLDPAGE_ICON_SIZES})
  install(FILES ${WORLDPAGE_ICON_DIR}/worldpage-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME worldpage.png)
endforeach()

set(CPACK_PACKAGE_NAME worldpage)
set(CPACK_PACKAGE_VENDOR "worldpage developers")
set(CPACK_PACKAGE_CONTACT "worldpage developers <developers@worldpage.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shows how world coordinates become page coordinates")
# Debian wants the long description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Two sliders move a picture, a list scales it, and a dashed outline drawn at\nthe corners that the graphics surface converted lands exactly on the\npicture's border, at every offset and scale.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Qt's platform plugins, the Japanese font and ISA-L (by the picture reader) are loaded at run
# time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, libisal2")
# The GTK theme plugin matches the window to a GTK desktop, but brings GTK along: offered only.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme")
include(CPack)
