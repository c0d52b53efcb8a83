# The lake's ripple map, which the water's bump stage reads, and the weather's snowflake, drawn by
# their own small generator.
add_executable(demogen_surfaces ${CMAKE_CURRENT_LIST_DIR}/surface_textures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_surfaces PRIVATE veltor_engine)

set(VELTOR_DEMO_RIPPLES ${PROJECT_SOURCE_DIR}/data/fx/water/bump1.tga)
set(VELTOR_DEMO_FLAKE ${PROJECT_SOURCE_DIR}/data/bitmap/fx/particle.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_RIPPLES} ${VELTOR_DEMO_FLAKE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/data/fx/water ${PROJECT_SOURCE_DIR}/data/bitmap/fx
  COMMAND demogen_surfaces ${VELTOR_DEMO_RIPPLES} ${VELTOR_DEMO_FLAKE}
  DEPENDS demogen_surfaces
  COMMENT "Making the lake's ripple map and the snowflake")
add_custom_target(demo_surface_textures ALL DEPENDS ${VELTOR_DEMO_RIPPLES} ${VELTOR_DEMO_FLAKE})
add_dependencies(demo_content demo_surface_textures)
