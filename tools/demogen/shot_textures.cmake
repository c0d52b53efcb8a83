# The textures of the demo shot, bolt and crosses (fx/demo/tracer.shot, bolt.shot2, blink.cross,
# raindrop.cross): the tracer and bolt beams, the four blink frames and the rain's streak, drawn by
# their own small generator.
add_executable(demogen_shots ${CMAKE_CURRENT_LIST_DIR}/shot_textures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_shots PRIVATE veltor_engine)

set(VELTOR_DEMO_SHOT_DIR ${PROJECT_SOURCE_DIR}/data/fx/demo)
set(VELTOR_DEMO_SHOT_TEXTURES ${VELTOR_DEMO_SHOT_DIR}/tracer.tga ${VELTOR_DEMO_SHOT_DIR}/bolt.tga
  ${VELTOR_DEMO_SHOT_DIR}/blink0.tga ${VELTOR_DEMO_SHOT_DIR}/blink1.tga ${VELTOR_DEMO_SHOT_DIR}/blink2.tga
  ${VELTOR_DEMO_SHOT_DIR}/blink3.tga ${VELTOR_DEMO_SHOT_DIR}/raindrop.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_SHOT_TEXTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTOR_DEMO_SHOT_DIR}
  COMMAND demogen_shots ${VELTOR_DEMO_SHOT_DIR}
  DEPENDS demogen_shots
  COMMENT "Making the demo tracer, bolt, blink and raindrop textures")
add_custom_target(demo_shot_textures ALL DEPENDS ${VELTOR_DEMO_SHOT_TEXTURES})
add_dependencies(demo_content demo_shot_textures)
