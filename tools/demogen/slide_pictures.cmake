# The pictures of the demo's slide shows (gui/slides/*.img), drawn by their own small generator: the
# introduction's as TGA, the credits' night as BMP and the farewell's dawn as JPEG.
add_executable(demogen_slides ${CMAKE_CURRENT_LIST_DIR}/slide_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_slides PRIVATE veltor_engine)

set(VELTOR_DEMO_SLIDE_DIR ${PROJECT_SOURCE_DIR}/data/gui/slides)
set(VELTOR_DEMO_SLIDES ${VELTOR_DEMO_SLIDE_DIR}/intro0.tga ${VELTOR_DEMO_SLIDE_DIR}/intro1.tga
  ${VELTOR_DEMO_SLIDE_DIR}/credits.bmp ${VELTOR_DEMO_SLIDE_DIR}/farewell.jpg)
add_custom_command(OUTPUT ${VELTOR_DEMO_SLIDES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTOR_DEMO_SLIDE_DIR}
  COMMAND demogen_slides ${VELTOR_DEMO_SLIDE_DIR}
  DEPENDS demogen_slides
  COMMENT "Making the demo introduction's slide pictures")
add_custom_target(demo_slide_pictures ALL DEPENDS ${VELTOR_DEMO_SLIDES})
add_dependencies(demo_content demo_slide_pictures)
