# The title screen's pre-rendered backdrop (data/gui/backdrop/title.txt): its picture and depth
# image, drawn as the build runs into data_src/gui/backdrop, where the program looks for the sources
# of a missing tile file. The tile file data/gui/backdrop/title.bkg that the program builds from them
# on first use is removed with each new drawing, so it is built again from the new images.
add_executable(demogen_backdrop ${CMAKE_CURRENT_LIST_DIR}/backdrop_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_backdrop PRIVATE veltor_engine)

set(VELTOR_DEMO_BACKDROP_DIR ${PROJECT_SOURCE_DIR}/data_src/gui/backdrop)
set(VELTOR_DEMO_BACKDROP ${VELTOR_DEMO_BACKDROP_DIR}/title.tga ${VELTOR_DEMO_BACKDROP_DIR}/title_g.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_BACKDROP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTOR_DEMO_BACKDROP_DIR}
  COMMAND demogen_backdrop ${VELTOR_DEMO_BACKDROP_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PROJECT_SOURCE_DIR}/data/gui/backdrop/title.bkg
  DEPENDS demogen_backdrop
  COMMENT "Making the title's pre-rendered backdrop and its depth image")
add_custom_target(demo_backdrop ALL DEPENDS ${VELTOR_DEMO_BACKDROP})
add_dependencies(demo_content demo_backdrop)
