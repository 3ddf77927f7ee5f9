# LAME and libvorbisenc called directly for the encoders-alone reference, and
# the MP3 encoder library the conversion loads from its own folder.
target_include_directories(${name} PRIVATE ${MP3LAME_INCLUDE_DIR})
target_link_libraries(${name} PRIVATE ${MP3LAME_LIBRARY} PkgConfig::VORBIS ogg)
add_dependencies(${name} mp3enc)
