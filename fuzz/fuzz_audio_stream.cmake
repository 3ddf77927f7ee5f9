# The player's streams, decoding through the real plug-ins, which are loaded
# from the program's folder.
target_link_libraries(${name} PRIVATE velvin_lib)
add_dependencies(${name} corvine sablefin)
