/*
 * Runs one background thread that takes envelopes from a bounded queue and POSTs them one at a
 * time with libcurl. send, flush and close share the queue and the sending, closing and abandon
 * flags under one mutex, and announce every change on one condition variable. Requests go through
 * a curl multi handle so close can wake its poll and make a hanging upload give up.
 */
#include "main/crash_transport.hpp"

#include <curl/curl.h>

#include <memory>

namespace {

constexpr long connect_timeout_seconds = 10;
// A report that takes longer is given up, so one dead endpoint cannot stall
// the queue for the rest of the process.
constexpr long request_timeout_seconds = 30;
constexpr int poll_interval_ms = 1000;
// How long to hold back reports after a 429 that names no time.
constexpr std::chrono::seconds default_retry_after{60};

size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

CrashTransport::CrashTransport(std::string url, std::vector<std::string> headers)
    : url_(std::move(url)), headers_(std::move(headers)), multi_(curl_multi_init()) {
  // Started in the body, once every member is initialised, since run reads them at once.
  thread_ = std::thread([this] { run(); });
}

CrashTransport::~CrashTransport() {
  // A zero timeout abandons anything still queued; the thread is joined before the multi handle is
  // cleaned up, so post never touches it afterwards.
  close(std::chrono::milliseconds(0));
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool CrashTransport::send(std::string envelope) {
  {
    std::lock_guard lock(mutex_);
    if (closing_ || queue_.size() >= max_queued || std::chrono::steady_clock::now() < retry_after_) return false;
    queue_.push_back(std::move(envelope));
  }
  changed_.notify_all();
  return true;
}

bool CrashTransport::flush(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // sending_ is needed because run pops an envelope before posting it, so an empty queue alone
  // does not mean delivered.
  return changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !sending_; });
}

bool CrashTransport::close(std::chrono::milliseconds timeout) {
  bool delivered;
  {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    delivered = changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !sending_; });
    if (!delivered) {
      abandon_ = true;
      queue_.clear();
      // Wakes a running curl_multi_poll so post sees abandon_ on its next pass.
      curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  return delivered;
}

void CrashTransport::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
    // Exits when abandoned or when closing with the queue drained; while closing with envelopes
    // left, it keeps sending them.
    if (abandon_ || queue_.empty()) return;
    std::string envelope = std::move(queue_.front());
    queue_.pop_front();
    // While the service asks us to hold back, reports are dropped unsent.
    if (std::chrono::steady_clock::now() < retry_after_) {
      changed_.notify_all();  // a flush may be waiting for the queue to empty
      continue;
    }
    sending_ = true;
    // Unlocked during the request so send and flush do not wait on the network.
    lock.unlock();
    auto retry_after = post(envelope);
    lock.lock();
    if (retry_after) retry_after_ = std::chrono::steady_clock::now() + *retry_after;
    sending_ = false;
    changed_.notify_all();
  }
}

std::optional<std::chrono::seconds> CrashTransport::post(const std::string& envelope) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return std::nullopt;
  curl_slist* header_list = nullptr;
  for (const auto& header : headers_) header_list = curl_slist_append(header_list, header.c_str());
  // Without this, curl waits for a "100 Continue" before larger bodies.
  header_list = curl_slist_append(header_list, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(header_list, &curl_slist_free_all);

  CURL* request = easy.get();
  curl_easy_setopt(request, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(request, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(request, CURLOPT_HTTPHEADER, headers.get());
  // libcurl does not copy POSTFIELDS, so the body must outlive the request; run's local envelope
  // does.
  curl_easy_setopt(request, CURLOPT_POSTFIELDS, envelope.data());
  curl_easy_setopt(request, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
  curl_easy_setopt(request, CURLOPT_WRITEFUNCTION, &discard_body);
  // Keeps libcurl from using signals for its timeouts, as it needs on a thread other than the main
  // one.
  curl_easy_setopt(request, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(request, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
  curl_easy_setopt(request, CURLOPT_TIMEOUT, request_timeout_seconds);

  auto* multi = static_cast<CURLM*>(multi_);
  curl_multi_add_handle(multi, request);
  int running = 1;
  for (;;) {
    // Loops until the transfer ends or fails, checking abandon_ on each pass; each poll waits at
    // most a second.
    if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0) break;
    {
      std::lock_guard lock(mutex_);
      if (abandon_) break;
    }
    curl_multi_poll(multi, nullptr, 0, poll_interval_ms, nullptr);
  }
  curl_multi_remove_handle(multi, request);

  long status = 0;
  // The code stays 0 when no response arrived, which sets no holdback.
  curl_easy_getinfo(request, CURLINFO_RESPONSE_CODE, &status);
  if (status != 429) return std::nullopt;
  curl_off_t seconds = 0;
  curl_easy_getinfo(request, CURLINFO_RETRY_AFTER, &seconds);
  // A Retry-After of 120 holds back for 120 seconds; a 429 with none, or with zero, holds back for
  // 60.
  return seconds > 0 ? std::chrono::seconds(seconds) : default_retry_after;
}
