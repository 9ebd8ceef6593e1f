# What `cmake --install build --prefix P` lays out: the program in P/bin, its video module in
# P/lib/krumbolt (where the program looks when the module is not beside it), the archive, the
# intro and the songs in P/share/krumbolt (where the program looks for its files from P/bin,
# wherever it is started), and the desktop entry with the game's icon.

# The icon: the soldier on a badge (tools/menuart/iconart.py), rasterised at the sizes desktops
# look for, and kept as SVG for the scalable ones.
set(KRUMBOLT_ICON_DIR ${CMAKE_BINARY_DIR}/icon)
set(KRUMBOLT_ICON_SIZES 48 128 256)
file(GLOB icon_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/menuart/*.py)
file(GLOB icon_frames CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/art/texturen/worm/worm.frames/000.svg
                                        ${CMAKE_SOURCE_DIR}/data/art/texturen/worm/worm_team.frames/000.svg)
add_custom_command(OUTPUT ${KRUMBOLT_ICON_DIR}/krumbolt.svg
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/menuart/iconart.py ${KRUMBOLT_ICON_DIR}/krumbolt.svg
  DEPENDS ${icon_scripts} ${icon_frames}
  COMMENT "Drawing the icon"
  VERBATIM)
set(icon_files ${KRUMBOLT_ICON_DIR}/krumbolt.svg)
foreach(size ${KRUMBOLT_ICON_SIZES})
  add_custom_command(OUTPUT ${KRUMBOLT_ICON_DIR}/krumbolt-${size}.png
    COMMAND ${RSVG_CONVERT} --format=png --width=${size} --height=${size}
            --output=${KRUMBOLT_ICON_DIR}/krumbolt-${size}.png ${KRUMBOLT_ICON_DIR}/krumbolt.svg
    DEPENDS ${KRUMBOLT_ICON_DIR}/krumbolt.svg
    COMMENT "Rasterising the icon at ${size} x ${size}"
    VERBATIM)
  list(APPEND icon_files ${KRUMBOLT_ICON_DIR}/krumbolt-${size}.png)
endforeach()
add_custom_target(krumbolt_icon ALL DEPENDS ${icon_files})

install(TARGETS krumbolt RUNTIME DESTINATION bin)
install(TARGETS krumbolt_video LIBRARY DESTINATION lib/krumbolt)
install(FILES ${KRUMBOLT_GOB} ${CMAKE_BINARY_DIR}/intro.wmv DESTINATION share/krumbolt)
foreach(song ${KRUMBOLT_SONGS})
  install(FILES ${CMAKE_BINARY_DIR}/${song} DESTINATION share/krumbolt)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/krumbolt.desktop DESTINATION share/applications)
install(FILES ${KRUMBOLT_ICON_DIR}/krumbolt.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size ${KRUMBOLT_ICON_SIZES})
  install(FILES ${KRUMBOLT_ICON_DIR}/krumbolt-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME krumbolt.png)
endforeach()
