# Every library the engine uses comes from Debian packages (see README).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# Debian's C++ build of Lua 5.1: a script error unwinds C++ frames with their destructors.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)

add_library(veltor_deps INTERFACE)
target_link_libraries(veltor_deps INTERFACE
  PkgConfig::MINIZIP PkgConfig::LUA ZLIB::ZLIB JPEG::JPEG SDL2::SDL2 OpenGL::GL Threads::Threads ${CMAKE_DL_LIBS})

# The program's version, one place: the project() line.
target_compile_definitions(veltor_deps INTERFACE
  VELTOR_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  VELTOR_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  VELTOR_VERSION_BUILD=${PROJECT_VERSION_PATCH}
  VELTOR_VERSION_REVISION=0)
