# The engine's layers, bottom first. Each folder under src/ that exists becomes an object library;
# all of them are linked into one engine library so that calls between subsystems link in any order.
set(VELTOR_SUBSYSTEMS
  foundation platform app sound models fx gui world level characters game items magic events screens)
# The two bottom layers link on their own, without the layers above (tests/foundation links only these).
set(VELTOR_BOTTOM_LAYERS veltor_foundation veltor_platform)

# File readers and small services that need only their own files and the bottom layers. Each is a
# library of its own (veltor_<name>, part of the engine too); its tests (test_<name>, labelled with
# the folder they live in) and its fuzz targets link only it and the bottom layers, so a call that
# reaches a higher layer fails their link. Sources are relative to src/, tests to tests/.
set(VELTOR_READER_LIBRARIES xfile sound_files area)
set(VELTOR_READER_xfile_SOURCES models/xfile/*.cpp)
set(VELTOR_READER_xfile_TESTS models/xfile/xfile_test.cpp)
set(VELTOR_READER_xfile_FUZZ xfile)
set(VELTOR_READER_sound_files_SOURCES sound/wave_file.cpp sound/ogg_decoder.cpp)
set(VELTOR_READER_sound_files_TESTS sound/wave_file_test.cpp sound/ogg_decoder_test.cpp)
set(VELTOR_READER_sound_files_FUZZ wav_reader)
set(VELTOR_READER_area_SOURCES
  level/area.cpp level/area_path_search.cpp level/area_pos.cpp level/intersect_segment_triangle.cpp level/path_buffer.cpp)
set(VELTOR_READER_area_TESTS level/area_test.cpp level/area_path_search_test.cpp)
set(VELTOR_READER_area_FUZZ)

# The files of the reader libraries, as absolute paths under base (a src/ or tests/ folder).
function(veltor_reader_files base kind out)
  set(files)
  foreach(lib IN LISTS VELTOR_READER_LIBRARIES)
    foreach(pattern IN LISTS VELTOR_READER_${lib}_${kind})
      file(GLOB matched CONFIGURE_DEPENDS ${base}/${pattern})
      # A stale pattern matches nothing without a word from CMake: the library would lose its files.
      if(NOT matched)
        message(FATAL_ERROR "Reader library ${lib}: ${kind} pattern ${pattern} matches no file under ${base}")
      endif()
      list(APPEND files ${matched})
    endforeach()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
