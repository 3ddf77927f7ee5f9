# Converts the sample game, with the MP3 encoder library the converter loads
# from its own folder.
target_link_libraries(${name} PRIVATE samplegame_lib)
add_dependencies(${name} mp3enc)
