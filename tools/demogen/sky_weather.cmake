# The demo sky textures and thunder sounds, made by their own small generator as the build runs.
add_executable(demogen_sky ${CMAKE_CURRENT_LIST_DIR}/sky_weather_gen.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_sky PRIVATE veltor_engine)

set(VELTOR_DEMO_SKY_DATA ${PROJECT_SOURCE_DIR}/data)
set(VELTOR_DEMO_SKY_FILES ${VELTOR_DEMO_SKY_DATA}/sky/demo_sky.tga ${VELTOR_DEMO_SKY_DATA}/sky/demo_clouds.tga
  ${VELTOR_DEMO_SKY_DATA}/sky/demo_sky_plane.tga ${VELTOR_DEMO_SKY_DATA}/sky/demo_sky_plane_night.tga
  ${VELTOR_DEMO_SKY_DATA}/sky/demo_sheen.tga ${VELTOR_DEMO_SKY_DATA}/sky/demo_sheen_night.tga
  ${VELTOR_DEMO_SKY_DATA}/sounds/enviro/piorun_1.wav ${VELTOR_DEMO_SKY_DATA}/sounds/enviro/piorun_2.wav
  ${VELTOR_DEMO_SKY_DATA}/sounds/enviro/piorun_3.wav)
add_custom_command(OUTPUT ${VELTOR_DEMO_SKY_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTOR_DEMO_SKY_DATA}/sky ${VELTOR_DEMO_SKY_DATA}/sounds/enviro
  COMMAND demogen_sky ${VELTOR_DEMO_SKY_DATA}
  DEPENDS demogen_sky
  COMMENT "Making the demo sky textures and thunder sounds")
add_custom_target(demo_sky_weather ALL DEPENDS ${VELTOR_DEMO_SKY_FILES})
add_dependencies(demo_content demo_sky_weather)
