# The framed window's eight border pieces (gui/sizeable.GUISizeable), drawn by their own small generator.
add_executable(demogen_frame ${CMAKE_CURRENT_LIST_DIR}/frame_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_frame PRIVATE veltor_engine)

set(VELTOR_DEMO_FRAME_DIR ${PROJECT_SOURCE_DIR}/data/gui/demo)
set(VELTOR_DEMO_FRAME)
foreach(piece lt lb rt rb l r t b)
  list(APPEND VELTOR_DEMO_FRAME ${VELTOR_DEMO_FRAME_DIR}/frame_${piece}.tga)
endforeach()
add_custom_command(OUTPUT ${VELTOR_DEMO_FRAME}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTOR_DEMO_FRAME_DIR}
  COMMAND demogen_frame ${VELTOR_DEMO_FRAME_DIR}
  DEPENDS demogen_frame
  COMMENT "Making the framed window's border pieces")
add_custom_target(demo_frame_pictures ALL DEPENDS ${VELTOR_DEMO_FRAME})
add_dependencies(demo_content demo_frame_pictures)
