# The whole player over the sample game, which this build's own tools make
# and convert; the decoder plug-ins play its sound.
target_compile_definitions(${name} PRIVATE VELVIN_BINARY_DIR="${CMAKE_BINARY_DIR}"
  VELVIN_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${name} samplegame ferrule corvine sablefin)
