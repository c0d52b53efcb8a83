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
# Cal3D 0.11: core models, skeletons, skinning and the renderer of skeletal models.
pkg_check_modules(CAL3D REQUIRED IMPORTED_TARGET cal3d)
# Ogg Vorbis decoding for music and speech.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
# Positional sound: OpenAL Soft with its utility toolkit (device set-up and WAV decoding).
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal freealut)
# Ogg Vorbis encoding, only for the tools that make demo content and test files.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)

add_library(veltor_deps INTERFACE)
target_link_libraries(veltor_deps INTERFACE
  PkgConfig::MINIZIP PkgConfig::LUA PkgConfig::CAL3D PkgConfig::VORBISFILE PkgConfig::OPENAL ZLIB::ZLIB JPEG::JPEG SDL2::SDL2 OpenGL::GL Threads::Threads ${CMAKE_DL_LIBS})

# The program's version, one place: the project() line.
target_compile_definitions(veltor_deps INTERFACE
  VELTOR_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  VELTOR_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  VELTOR_VERSION_BUILD=${PROJECT_VERSION_PATCH}
  VELTOR_VERSION_REVISION=0)

# FFmpeg: AVI movies (demuxing, decoding, picture and sound conversion); the tools encode with it too.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
target_link_libraries(veltor_deps INTERFACE PkgConfig::FFMPEG)

# Debian's Cal3D exports no type information for its classes, and the sanitizers' vptr check needs
# it to link code that calls them: that one check is off for the targets that use Cal3D.
function(veltor_uses_cal3d target)
  if(VELTOR_SANITIZE OR VELTOR_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()
