# The desktop MIME description of the eight document types and the program's
# menu entry, installed with the program.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kuvocubese-mime.xml DESTINATION share/mime/packages)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/KuvoCubeSE.desktop DESTINATION share/applications)
