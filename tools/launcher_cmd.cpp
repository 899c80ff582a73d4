// launcher-cmd NAME [JSON-ARGS]: sends one command through the dispatcher,
// prints every event as "@event NAME PAYLOAD" and ends with "@ok RESULT"
// (exit 0) or "@error ERROR" (exit 1). A developer tool, not the launcher.
#include <cstdio>

int main() {
  std::puts("@error \"the command runner is not built yet\"");
  return 1;
}
