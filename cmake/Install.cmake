# The installed tree: `cmake --install BUILD --prefix PREFIX` (or with
# DESTDIR) lays out what an installed run reads (base/run_folders.h): the
# programs in bin/, their shipped files in share/bravik32/ beside it, the
# desktop entry, icons, metainfo, manual pages and documents, and the
# libretro core in the folder Debian's RetroArch searches. Nothing of the
# prefix is compiled in: the programs find share/bravik32/ from their own
# place, so the tree can be moved.
include(GNUInstallDirs)

# lib/<multiarch>/libretro/ as Debian's RetroArch has it (the triplet of the
# build's compiler, also for a cross build), else lib/libretro/.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(BRAVIK_DEFAULT_LIBRETRO_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro)
else()
  set(BRAVIK_DEFAULT_LIBRETRO_DIR lib/libretro)
endif()
set(BRAVIK_LIBRETRO_DIR ${BRAVIK_DEFAULT_LIBRETRO_DIR} CACHE STRING
  "Folder of the libretro core under the install prefix")
set(BRAVIK_LIBRETRO_INFO_DIR share/libretro/info CACHE STRING
  "Folder of the libretro core's .info file under the install prefix")

foreach(program bravik32 bravik-headless oki-encode)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(BRAVIK_SHARE ${CMAKE_INSTALL_DATADIR}/bravik32)
install(FILES scripts/bravik.ini DESTINATION ${BRAVIK_SHARE})
install(DIRECTORY drv/ DESTINATION ${BRAVIK_SHARE}/drv FILES_MATCHING PATTERN "*.drv")
if(TARGET demo_romset)
  install(FILES ${CMAKE_BINARY_DIR}/demo/roms/demo.zip DESTINATION ${BRAVIK_SHARE}/roms)
endif()

install(FILES packaging/bravik32.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/bravik32.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(TARGET bravik_icons)
  foreach(size ${BRAVIK_ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/bravik32.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
install(FILES packaging/bravik32.6 packaging/bravik-headless.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/oki-encode.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The documents, each README under the name of what it describes.
set(BRAVIK_DOC ${CMAKE_INSTALL_DATADIR}/doc/bravik32)
install(FILES README.md docs/desktop.md docs/drivers.md docs/states.md packaging/copyright
  DESTINATION ${BRAVIK_DOC})
install(FILES tools/headless/README.md DESTINATION ${BRAVIK_DOC} RENAME bravik-headless.md)
install(FILES tools/oki_adpcm/README.md DESTINATION ${BRAVIK_DOC} RENAME oki-encode.md)
install(FILES libretro/README.md DESTINATION ${BRAVIK_DOC} RENAME libretro.md)
install(FILES demo/README.md DESTINATION ${BRAVIK_DOC} RENAME demo.md)

if(TARGET bravik_libretro)
  install(TARGETS bravik_libretro LIBRARY DESTINATION ${BRAVIK_LIBRETRO_DIR})
  install(FILES libretro/bravik_libretro.info DESTINATION ${BRAVIK_LIBRETRO_INFO_DIR})
endif()
