# The scenario assembler is a tool; this target links its library.
target_link_libraries(${name} PRIVATE mesasm_lib)
