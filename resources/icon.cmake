# Written by tools/artgen: the program's icon, built into the program for its
# windows and installed into the hicolor icon theme.
qt_add_resources(kcube_ui "icon" PREFIX "/" BASE ${CMAKE_CURRENT_LIST_DIR} FILES
  icons/hicolor/16x16/apps/kuvocubese.png
  icons/hicolor/22x22/apps/kuvocubese.png
  icons/hicolor/24x24/apps/kuvocubese.png
  icons/hicolor/32x32/apps/kuvocubese.png
  icons/hicolor/48x48/apps/kuvocubese.png
  icons/hicolor/64x64/apps/kuvocubese.png
  icons/hicolor/128x128/apps/kuvocubese.png
  icons/hicolor/256x256/apps/kuvocubese.png
)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/16x16/apps/kuvocubese.png DESTINATION share/icons/hicolor/16x16/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/22x22/apps/kuvocubese.png DESTINATION share/icons/hicolor/22x22/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/24x24/apps/kuvocubese.png DESTINATION share/icons/hicolor/24x24/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/32x32/apps/kuvocubese.png DESTINATION share/icons/hicolor/32x32/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/48x48/apps/kuvocubese.png DESTINATION share/icons/hicolor/48x48/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/64x64/apps/kuvocubese.png DESTINATION share/icons/hicolor/64x64/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/128x128/apps/kuvocubese.png DESTINATION share/icons/hicolor/128x128/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/hicolor/256x256/apps/kuvocubese.png DESTINATION share/icons/hicolor/256x256/apps)
