# The pictures of the demo inventory's test items (gui/demo/grid.win), drawn by their own small
# generator; the gear sheet holds the item table's other kinds (weapons, armour, rings, magic items).
add_executable(demogen_items ${CMAKE_CURRENT_LIST_DIR}/item_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_items PRIVATE veltor_engine)

set(VELTOR_DEMO_ITEMS ${PROJECT_SOURCE_DIR}/data/gui/demo/items.tga)
set(VELTOR_DEMO_GEAR ${PROJECT_SOURCE_DIR}/data/gui/demo/gear.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_ITEMS} ${VELTOR_DEMO_GEAR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/data/gui/demo
  COMMAND demogen_items ${VELTOR_DEMO_ITEMS} ${VELTOR_DEMO_GEAR}
  DEPENDS demogen_items
  COMMENT "Making the demo inventory's item pictures")
add_custom_target(demo_item_pictures ALL DEPENDS ${VELTOR_DEMO_ITEMS} ${VELTOR_DEMO_GEAR})
add_dependencies(demo_content demo_item_pictures)
