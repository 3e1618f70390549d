// The program's entry: starts the editor.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "Quenlow: the editor's windows are not built yet.\n");
  return 1;
}
