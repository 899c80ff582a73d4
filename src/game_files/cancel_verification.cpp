/*
 * Raises the shared verification_cancelled flag, printing the request first.
 */
#include "game_files/verification_flag.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"

void cancel_verification() {
  print_stdout("Cancellation requested for verification");
  // The flag's previous value is discarded.
  verification_cancelled.exchange(true, std::memory_order_seq_cst);
}
