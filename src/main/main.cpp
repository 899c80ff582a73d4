// The launcher's process entry.
#include "main/startup.hpp"

int main() {
  exit_now(run_launcher([](CommandRequest) { return false; }));
}
