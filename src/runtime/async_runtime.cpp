#include "runtime/async_runtime.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <thread>

namespace {

boost::asio::thread_pool& runtime_pool() {
  // Commands block their worker (downloads, a watched game, the folder
  // dialog), so the pool is larger than the processor count.
  static boost::asio::thread_pool pool(std::max(8u, 2 * std::thread::hardware_concurrency()));
  return pool;
}

}  // namespace

void spawn_task(std::function<void()> task) { boost::asio::post(runtime_pool(), std::move(task)); }
