// mesasm SOURCE.txt OUT.mes      assemble a scenario source
// mesasm -d IN.mes               list a compiled scenario
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/mesasm/assembler.h"
#include "tools/mesasm/disassembler.h"

namespace {
// Binary mode keeps the bytes unchanged; false only when the file cannot be opened.
bool ReadAll(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  // With exactly two arguments and "-d" first, the file is listed instead of assembled.
  if (argc == 3 && std::strcmp(argv[1], "-d") == 0) {
    std::string bytes;
    if (!ReadAll(argv[2], &bytes)) {
      std::fprintf(stderr, "mesasm: cannot read %s\n", argv[2]);
      return 1;
    }
    MesListing l = DisassembleMes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The listing is printed even when the walk failed, so the instructions before the stopping
    // point appear above the error.
    std::fputs(MesListingText(l).c_str(), stdout);
    if (!l.ok) {
      std::fprintf(stderr, "mesasm: %s: %s\n", argv[2], l.error.c_str());
      return 1;
    }
    return 0;
  }
  // Exit status 2 means wrong usage; 1 means a read, write or assembly error.
  if (argc != 3) {
    std::fprintf(stderr, "usage: mesasm SOURCE OUT.mes | mesasm -d IN.mes\n");
    return 2;
  }
  std::string source;
  if (!ReadAll(argv[1], &source)) {
    std::fprintf(stderr, "mesasm: cannot read %s\n", argv[1]);
    return 1;
  }
  MesAssembly a = AssembleMes(source);
  if (!a.ok) {
    // "line N: message" becomes "SOURCE:N: message", as compilers write it.
    const size_t colon = a.error.find(": ");
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], a.errorLine,
                 colon == std::string::npos ? a.error.c_str() : a.error.c_str() + colon + 2);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(a.bytes.data()),
            static_cast<std::streamsize>(a.bytes.size()));
  // The stream state covers both a failed open and a failed write.
  if (!out) {
    std::fprintf(stderr, "mesasm: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
