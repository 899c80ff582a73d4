#include "net/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <new>

#include "net/http_body_text.hpp"
#include "utils/trim.hpp"
#include "utils/ascii_case.hpp"
#include "utils/url_parser.hpp"

namespace {

constexpr long connect_timeout_seconds = 30;
constexpr long low_speed_limit_bytes_per_second = 1;
constexpr long low_speed_time_seconds = 60;
constexpr long max_redirects = 10;
// Large reads and chunks keep the per-chunk work (a write and a progress
// event) small next to the bytes moved. libcurl hands over at most 16 KiB per
// callback, so pieces are gathered up to this size, and whatever arrived in
// one round of reading is handed over as one chunk.
constexpr long receive_buffer_bytes = 512 * 1024;
constexpr std::size_t chunk_bytes = 512 * 1024;
// The longest wait for a round of reading, and so between heartbeats.
constexpr int poll_limit_ms = 1000;

// Blanks around header names and values, with the line's own end.
constexpr std::string_view header_blanks = " \t\r\n";

// libcurl refuses or sends raw what a browser would clean up first; game file
// URLs are built by joining manifest paths, which may hold blanks or "\".
std::string browser_form_of(std::string_view url) {
  const std::optional<Url> parsed = parse_url(url);
  return parsed ? serialize_url(*parsed) : std::string(url);
}

void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks of one transfer share.
struct Transfer {
  const HeadFilter* read_body = nullptr;
  const ChunkSink* sink = nullptr;  // null: collect the body into `body`
  std::string body;     // the whole body, without a sink
  std::optional<std::size_t> max_body;  // reading stops beyond it; none: no limit
  std::size_t received = 0;             // body bytes of the final response so far
  bool too_large = false;               // the body outgrew max_body; reading stopped
  std::string pending;  // body bytes not yet handed to the sink
  HttpResponseHead head;
  bool head_complete = false;
  bool declined = false;
  bool stopped = false;

  // Hands the pending bytes to the sink as one chunk; false once the sink
  // has stopped the transfer.
  bool deliver() {
    if (!stopped && !pending.empty()) {
      stopped = !(*sink)(pending);
      pending.clear();
    }
    return !stopped;
  }
};

bool is_followed_redirect(const HttpResponseHead& head) {
  return head.status >= 300 && head.status <= 399 && head.status != 304 && head.header("location").has_value();
}

std::string body_too_large_text(std::size_t limit) {
  constexpr std::size_t mebibyte = std::size_t{1} << 20;
  if (limit % mebibyte == 0) return "response body is larger than " + std::to_string(limit / mebibyte) + " MiB";
  return "response body is larger than " + std::to_string(limit) + " bytes";
}

std::optional<std::uint64_t> announced_length(const HttpResponseHead& head) {
  if (head.header("transfer-encoding")) return std::nullopt;
  const auto value = head.header("content-length");
  if (!value) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
  if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return length;
}

// Called once per header line, for every response of the transfer (interim
// 1xx responses and followed redirects included). The head counts as
// complete at the blank line that ends the final response's headers.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (transfer.head_complete) return length;  // trailers
  const std::string_view line(data, length);

  if (line.starts_with("HTTP/")) {
    transfer.head = {};
    const std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos) {
      std::from_chars(line.data() + blank + 1, line.data() + line.size(), transfer.head.status);
    }
    return length;
  }
  if (trim(line, header_blanks).empty()) {
    const int status = transfer.head.status;
    if (status >= 100 && status <= 199) return length;
    if (is_followed_redirect(transfer.head)) return length;
    transfer.head.content_length = announced_length(transfer.head);
    transfer.head_complete = true;
    if (*transfer.read_body && !(*transfer.read_body)(transfer.head)) {
      transfer.declined = true;
      return 0;  // ends the transfer before any body byte is read
    }
    return length;
  }
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    transfer.head.headers.emplace_back(std::string(trim(line.substr(0, colon), header_blanks)),
                                       std::string(trim(line.substr(colon + 1), header_blanks)));
  }
  return length;
}

std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (!transfer.head_complete) return length;  // the body of a followed redirect
  if (transfer.max_body && length > *transfer.max_body - transfer.received) {
    transfer.too_large = true;
    return 0;  // ends the transfer
  }
  transfer.received += length;
  if (!transfer.sink) {
    std::string& body = transfer.body;
    // Grows as append would, but never past the limit.
    if (length > body.capacity() - body.size())
      body.reserve(std::min(std::max(body.capacity() * 2, body.size() + length), *transfer.max_body));
    body.append(data, length);
    return length;
  }
  transfer.pending.append(data, length);
  if (transfer.pending.size() >= chunk_bytes && !transfer.deliver()) return 0;
  return length;
}

}  // namespace

std::optional<std::string_view> HttpResponseHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equals_ignoring_ascii_case(key, name)) return std::string_view(value);
  return std::nullopt;
}

bool is_visible_header_value(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

struct HttpClient::Handle {
  // The multi handle keeps the connections between requests and lets each
  // round of reading end with a hand-over to the sink.
  CURLM* multi = nullptr;
  CURL* curl = nullptr;
  char error_buffer[CURL_ERROR_SIZE] = {};

  // Runs one GET; the result says whether curl ended without an error, and
  // error_text() says why when it did not.
  CURLcode perform(std::string_view url, const HttpRequestOptions& options, Transfer& transfer) {
    curl_easy_reset(curl);
    error_buffer[0] = '\0';
    const std::string request_url = browser_form_of(url);
    curl_easy_setopt(curl, CURLOPT_URL, request_url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, low_speed_limit_bytes_per_second);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, low_speed_time_seconds);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, receive_buffer_bytes);
    if (options.timeout) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout->count()));
    if (options.user_agent) curl_easy_setopt(curl, CURLOPT_USERAGENT, options.user_agent->c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body_bytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    return run(transfer, options.heartbeat);
  }

  CURLcode run(Transfer& transfer, const std::function<void()>& heartbeat) {
    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        result = CURLE_OUT_OF_MEMORY;
        break;
      }
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
          result = message->data.result;
          done = true;
        }
      }
      if (transfer.sink && !transfer.deliver()) break;
      if (heartbeat) heartbeat();
      if (!done) curl_multi_poll(multi, nullptr, 0, poll_limit_ms, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    return result;
  }

  std::string error_text(CURLcode code) const {
    return error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
  }
};

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {
  initialise_curl_once();
  handle_->multi = curl_multi_init();
  handle_->curl = curl_easy_init();
  if (!handle_->multi || !handle_->curl) {
    curl_easy_cleanup(handle_->curl);
    curl_multi_cleanup(handle_->multi);
    throw std::bad_alloc();
  }
}

HttpClient::~HttpClient() {
  curl_easy_cleanup(handle_->curl);
  curl_multi_cleanup(handle_->multi);
}

Result<HttpStreamResponse> HttpClient::get_stream(std::string_view url, const HttpRequestOptions& options,
                                                  const HeadFilter& read_body, const ChunkSink& sink) {
  Transfer transfer;
  transfer.sink = &sink;
  transfer.max_body = options.max_unannounced_stream_bytes;
  // Announced lengths are trusted: only a body of no announced length is capped.
  const HeadFilter capping_unannounced = [&](const HttpResponseHead& head) {
    if (head.content_length) transfer.max_body.reset();
    return !read_body || read_body(head);
  };
  transfer.read_body = &capping_unannounced;
  const CURLcode code = handle_->perform(url, options, transfer);
  if (!transfer.head_complete) return fail(handle_->error_text(code));

  HttpStreamResponse response;
  response.head = std::move(transfer.head);
  if (transfer.declined) {
    response.end = HttpStreamResponse::End::declined;
  } else if (transfer.stopped) {
    response.end = HttpStreamResponse::End::stopped;
  } else if (transfer.too_large) {
    response.end = HttpStreamResponse::End::broken;
    response.error = body_too_large_text(*transfer.max_body);
  } else if (code != CURLE_OK) {
    response.end = HttpStreamResponse::End::broken;
    response.error = handle_->error_text(code);
  }
  return response;
}

Result<HttpBytesResponse> HttpClient::get_bytes(std::string_view url, const HttpRequestOptions& options,
                                                const HeadFilter& read_body) {
  Transfer transfer;
  transfer.read_body = &read_body;
  transfer.max_body = options.max_body_bytes;
  const CURLcode code = handle_->perform(url, options, transfer);
  if (!transfer.head_complete) return fail(handle_->error_text(code));

  HttpBytesResponse response;
  response.head = std::move(transfer.head);
  if (transfer.declined) return response;
  if (transfer.too_large) {
    response.bytes = fail(body_too_large_text(*transfer.max_body));
  } else if (code != CURLE_OK) {
    response.bytes = fail(handle_->error_text(code));
  } else {
    response.bytes = std::move(transfer.body);
  }
  return response;
}

Result<HttpTextResponse> HttpClient::get_text(std::string_view url, const HttpRequestOptions& options,
                                              const HeadFilter& read_body) {
  auto received = get_bytes(url, options, read_body);
  if (!received) return fail(received.error());
  HttpTextResponse response;
  response.head = std::move(received.value().head);
  if (!received.value().bytes) {
    response.text = fail(received.value().bytes.error());
  } else {
    response.text = decode_body_text(std::move(received.value().bytes.value()), response.head.header("content-type"));
  }
  return response;
}
