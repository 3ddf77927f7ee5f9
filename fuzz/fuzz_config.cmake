target_link_libraries(${name} PRIVATE velvin_lib)
