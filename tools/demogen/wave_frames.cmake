# The frame textures of the demo shock wave (fx/demo/shock.swave) and beam (fx/demo/beam.tube),
# drawn by their own small generator as the build runs.
add_executable(demogen_waves ${CMAKE_CURRENT_LIST_DIR}/wave_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_waves PRIVATE veltor_engine)

set(VELTOR_DEMO_WAVE_FRAMES ${VELTOR_DEMO_FX}/wave0.tga ${VELTOR_DEMO_FX}/wave1.tga ${VELTOR_DEMO_FX}/wave2.tga
  ${VELTOR_DEMO_FX}/wave3.tga ${VELTOR_DEMO_FX}/beam0.tga ${VELTOR_DEMO_FX}/beam1.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_WAVE_FRAMES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTOR_DEMO_FX}
  COMMAND demogen_waves ${VELTOR_DEMO_FX}
  DEPENDS demogen_waves
  COMMENT "Making the demo shock wave's and beam's frames")
add_custom_target(demo_wave_frames ALL DEPENDS ${VELTOR_DEMO_WAVE_FRAMES})
add_dependencies(demo_content demo_wave_frames)
