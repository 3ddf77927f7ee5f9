#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("ferrule: the converter is not built yet");
  return 0;
}
