# The picture sheet of the demo HUD and map window (gui/hud.txt, gui/map.txt), drawn by its own small
# generator.
add_executable(demogen_hud ${CMAKE_CURRENT_LIST_DIR}/hud_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_hud PRIVATE veltor_engine)

set(VELTOR_DEMO_HUD ${PROJECT_SOURCE_DIR}/data/gui/demo/hud.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_HUD}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/data/gui/demo
  COMMAND demogen_hud ${VELTOR_DEMO_HUD}
  DEPENDS demogen_hud
  COMMENT "Making the demo HUD's pictures")
add_custom_target(demo_hud_pictures ALL DEPENDS ${VELTOR_DEMO_HUD})
add_dependencies(demo_content demo_hud_pictures)
