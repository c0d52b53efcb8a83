# The route ribbon's frames of the path spells (the "pathTxr" key of a spell definition) and the
# target mark's frames ("indicatorXZTxr", "indicatorYTxr"), drawn by their own small generator.
add_executable(demogen_path ${CMAKE_CURRENT_LIST_DIR}/path_frames.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_path PRIVATE veltor_engine)

set(VELTOR_DEMO_PATH_FRAMES ${PROJECT_SOURCE_DIR}/data/magic/path0.tga ${PROJECT_SOURCE_DIR}/data/magic/path1.tga
  ${PROJECT_SOURCE_DIR}/data/magic/path2.tga ${PROJECT_SOURCE_DIR}/data/magic/path3.tga
  ${PROJECT_SOURCE_DIR}/data/magic/mark0.tga ${PROJECT_SOURCE_DIR}/data/magic/mark1.tga
  ${PROJECT_SOURCE_DIR}/data/magic/mark2.tga ${PROJECT_SOURCE_DIR}/data/magic/mark3.tga
  ${PROJECT_SOURCE_DIR}/data/magic/beacon0.tga ${PROJECT_SOURCE_DIR}/data/magic/beacon1.tga
  ${PROJECT_SOURCE_DIR}/data/magic/beacon2.tga ${PROJECT_SOURCE_DIR}/data/magic/beacon3.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_PATH_FRAMES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_SOURCE_DIR}/data/magic
  COMMAND demogen_path ${PROJECT_SOURCE_DIR}/data/magic
  DEPENDS demogen_path
  COMMENT "Making the path spells' route ribbon and target mark frames")
add_custom_target(demo_path_frames ALL DEPENDS ${VELTOR_DEMO_PATH_FRAMES})
add_dependencies(demo_content demo_path_frames)
