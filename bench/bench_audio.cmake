# The audio benchmark makes its sounds as the tests do and decodes them through
# the libraries directly for its reference.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio/test_sounds.cpp)
target_include_directories(${name} PRIVATE ${MP3LAME_INCLUDE_DIR})
target_link_libraries(${name} PRIVATE ${MP3LAME_LIBRARY} vorbis_writer PkgConfig::VORBIS PkgConfig::MPG123 ogg)
add_dependencies(${name} corvine sablefin)
