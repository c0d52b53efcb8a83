# The heroes' portraits of the new-game page (gui/menu.txt), the demo location's people and the
# guardian's face of the HUD's helper button, drawn by their own small generator.
add_executable(demogen_faces ${CMAKE_CURRENT_LIST_DIR}/face_pictures.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_image.cpp)
target_link_libraries(demogen_faces PRIVATE veltor_engine)

set(VELTOR_DEMO_FACE_DIR ${PROJECT_SOURCE_DIR}/data/gui/demo)
set(VELTOR_DEMO_FACES ${VELTOR_DEMO_FACE_DIR}/face_velt.tga ${VELTOR_DEMO_FACE_DIR}/face_mire.tga
    ${VELTOR_DEMO_FACE_DIR}/face_kesh.tga ${VELTOR_DEMO_FACE_DIR}/face_smith.tga ${VELTOR_DEMO_FACE_DIR}/face_guard.tga
    ${VELTOR_DEMO_FACE_DIR}/face_guardian.tga ${VELTOR_DEMO_FACE_DIR}/marker_quest.tga
    ${VELTOR_DEMO_FACE_DIR}/marker_dialog.tga)
add_custom_command(OUTPUT ${VELTOR_DEMO_FACES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTOR_DEMO_FACE_DIR}
  COMMAND demogen_faces ${VELTOR_DEMO_FACE_DIR}
  DEPENDS demogen_faces
  COMMENT "Making the heroes' portraits and the talk markers")
add_custom_target(demo_face_pictures ALL DEPENDS ${VELTOR_DEMO_FACES})
add_dependencies(demo_content demo_face_pictures)
