# The sample-game builder's encoders live with the tool, not in the programs.
target_link_libraries(${name} PRIVATE samplegame_lib)
