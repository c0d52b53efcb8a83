# The one-definition check: every object of the engine, the program and datatool linked into one
# executable with link-time optimisation, where g++ fails on a name defined two ways (-Werror=odr).
# A static library would leave out the objects nothing calls, so the objects are linked directly.
set(odr_objects)
foreach(sub IN LISTS VELTOR_SUBSYSTEMS)
  if(TARGET veltor_${sub})
    list(APPEND odr_objects $<TARGET_OBJECTS:veltor_${sub}>)
  endif()
endforeach()
add_executable(odr_check ${PROJECT_SOURCE_DIR}/apps/veltor/main.cpp ${odr_objects})
target_link_libraries(odr_check PRIVATE datatool_objects veltor_deps)
target_include_directories(odr_check PRIVATE ${PROJECT_SOURCE_DIR}/src)
