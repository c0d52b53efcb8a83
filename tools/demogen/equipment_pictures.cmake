# The pictures of the demo hero's worn items in the equipment window (gui/inventory.gui), drawn by
# their own small generator.
add_executable(demogen_equipment ${CMAKE_CURRENT_LIST_DIR}/equipment_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_equipment PRIVATE veltor_engine)

set(VELTOR_DEMO_EQUIPMENT ${PROJECT_SOURCE_DIR}/data/gui/demo/equipment.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_EQUIPMENT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/data/gui/demo
  COMMAND demogen_equipment ${VELTOR_DEMO_EQUIPMENT}
  DEPENDS demogen_equipment
  COMMENT "Making the demo equipment window's item pictures")
add_custom_target(demo_equipment_pictures ALL DEPENDS ${VELTOR_DEMO_EQUIPMENT})
add_dependencies(demo_content demo_equipment_pictures)
