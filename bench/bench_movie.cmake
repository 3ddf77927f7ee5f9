# The movie container writer lives with the sample-game tool.
target_link_libraries(${name} PRIVATE samplegame_lib)
