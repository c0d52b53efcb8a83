# The icons of the demo spells (magic/spell_*.spell name their cells), drawn by their
# own small generator.
add_executable(demogen_spells ${CMAKE_CURRENT_LIST_DIR}/spell_icons.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_spells PRIVATE veltor_engine)

set(VELTOR_DEMO_SPELL_ICONS ${PROJECT_SOURCE_DIR}/data/magic/icons.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_SPELL_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/data/magic
  COMMAND demogen_spells ${VELTOR_DEMO_SPELL_ICONS}
  DEPENDS demogen_spells
  COMMENT "Making the demo spells' icons")
add_custom_target(demo_spell_icons ALL DEPENDS ${VELTOR_DEMO_SPELL_ICONS})
add_dependencies(demo_content demo_spell_icons)
