// samplegame OUTDIR            writes the installed sample game
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: samplegame OUTDIR\n");
    return 2;
  }
  std::fprintf(stderr, "samplegame: %s: nothing written yet\n", argv[1]);
  return 1;
}
