#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("velvin: the player is not built yet");
  return 0;
}
