# The package's icons in the hicolor theme: each size as drawn for it (see resources/Pictures.cmake,
# which the program's build runs), and the scalable drawing for every other size.

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${TAMBREL_ICON_${size}} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tambrel.png)
endforeach()
install(FILES ${TAMBREL_ICON_SOURCES}/tambrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The window shows none of these, so only this target asks for them.
add_custom_target(tambrel_icons ALL DEPENDS ${TAMBREL_ICON_22} ${TAMBREL_ICON_128} ${TAMBREL_ICON_256})
