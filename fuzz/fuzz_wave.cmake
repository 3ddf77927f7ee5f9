target_link_libraries(${name} PRIVATE ferrule_lib)
