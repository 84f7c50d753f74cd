#include <cstdio>

int main() {
  std::fputs("comandos: the window system is not built yet\n", stderr);
  return 1;
}
