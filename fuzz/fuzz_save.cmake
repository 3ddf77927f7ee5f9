target_link_libraries(${name} PRIVATE velvin_lib)
# The target plays the converted sample game, made by these tools of the same
# build (fuzz/game_run.h).
add_dependencies(${name} samplegame ferrule)
target_compile_definitions(${name} PRIVATE VELVIN_BINARY_DIR="${CMAKE_BINARY_DIR}"
  VELVIN_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
