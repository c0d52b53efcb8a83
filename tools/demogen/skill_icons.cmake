# The pictures of the demo hero's skills (skills/*.skill), drawn by their own small generator.
add_executable(demogen_skills ${CMAKE_CURRENT_LIST_DIR}/skill_icons.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_skills PRIVATE veltor_engine)

set(VELTOR_DEMO_SKILL_ICONS ${PROJECT_SOURCE_DIR}/data/skills/icons.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_SKILL_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/data/skills
  COMMAND demogen_skills ${VELTOR_DEMO_SKILL_ICONS}
  DEPENDS demogen_skills
  COMMENT "Making the demo skills' pictures")
add_custom_target(demo_skill_icons ALL DEPENDS ${VELTOR_DEMO_SKILL_ICONS})
add_dependencies(demo_content demo_skill_icons)
