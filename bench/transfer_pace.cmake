# kcube-transfer-pace (the whole program's bank transfer, timed) and
# kcube-least-transfer (the least JACK client making the same requests), for
# bench/transfers_din_pace.sh.
if(TARGET kcube_ui AND TARGET PkgConfig::JACK AND TARGET unitsim)
  add_executable(kcube-transfer-pace ${CMAKE_CURRENT_LIST_DIR}/transfer_pace.cpp)
  target_link_libraries(kcube-transfer-pace PRIVATE kcube_ui unitsim)
  add_executable(kcube-least-transfer ${CMAKE_CURRENT_LIST_DIR}/least_transfer.cpp)
  target_link_libraries(kcube-least-transfer PRIVATE unitsim PkgConfig::JACK)
endif()
