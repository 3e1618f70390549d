// The program's entry: starts the editor.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "Quenlow opens no editor window (see README.md).\n");
  return 1;
}
