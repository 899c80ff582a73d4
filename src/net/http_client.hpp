// HTTP GET over libcurl, for the manifest, the game files and the status
// queries.
//
// One HttpClient per command invocation: it keeps its connections open
// between the requests of that invocation and shares nothing with others.
// Calls block the calling thread until the transfer ends.
//
// What every request does:
// - sends no header of its own except the optional User-Agent;
// - follows up to 10 redirects, http and https only;
// - gives up connecting after 30 s and aborts a transfer that moves less than
//   1 byte/s for 60 s, so a stalled server cannot hang a command for ever;
//   there is no cap on the total time unless the request sets a time-out;
// - sends the URL as a browser would (utils/url_parser.hpp): for http(s) a
//   "\" in the path becomes "/", blanks and non-ASCII bytes are percent-encoded.
//
// Error texts are libcurl's descriptions; they never hold the URL's query.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/result.hpp"

// The standard reason phrase of a status code ("Not Found"), or nothing.
std::optional<std::string_view> standard_reason_phrase(int status);

// The most a body read whole may hold: far above the largest real manifest
// (about 51 MB for 400,000 entries), low enough that an endless body cannot
// exhaust memory.
inline constexpr std::size_t max_held_body_bytes = std::size_t{256} << 20;

struct HttpRequestOptions {
  std::optional<std::string> user_agent;             // no User-Agent header when absent
  std::optional<std::chrono::milliseconds> timeout;  // whole request, head and body
  // For get_text and get_bytes: reading stops once the body would grow
  // beyond this, and the body read fails saying so.
  std::size_t max_body_bytes = max_held_body_bytes;
  // For get_stream: a body that announces no length ends broken, with the
  // same text, once it would grow beyond this. Announced lengths are trusted.
  std::optional<std::size_t> max_unannounced_stream_bytes;
  // Called after each round of reading, so also about once a second while
  // nothing arrives (no head yet, a paused body): where a caller's own
  // deadlines are checked during a transfer.
  std::function<void()> heartbeat;
};

// The head of the final response (after redirects).
struct HttpResponseHead {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
  // The announced body length: Content-Length when present and the body is
  // not chunked.
  std::optional<std::uint64_t> content_length;

  bool success() const { return status >= 200 && status <= 299; }
  // The first header of that name (case-insensitive), value without
  // surrounding blanks.
  std::optional<std::string_view> header(std::string_view name) const;
};

// Whether a header value holds only tabs and visible ASCII, and so may be shown.
bool is_visible_header_value(std::string_view value);

// Called once the head has arrived, before any body byte: true reads the
// body, false ends the transfer without reading it.
using HeadFilter = std::function<bool(const HttpResponseHead& head)>;
// Called for each piece of the body, in order, as it arrives; the next piece
// is read only after it returns. False stops the transfer.
using ChunkSink = std::function<bool(std::string_view chunk)>;

// A response whose body was read whole.
struct HttpTextResponse {
  HttpResponseHead head;
  // The body as UTF-8, decoded by the content type's charset (UTF-8 when it
  // names none or one that is unknown; bytes that do not decode become
  // U+FFFD), or the error that broke off reading it. Empty when the head
  // filter declined the body.
  Result<std::string> text = std::string();
};

// A response whose body was read whole, as the bytes received.
struct HttpBytesResponse {
  HttpResponseHead head;
  Result<std::string> bytes = std::string();  // or the read error; empty when declined
};

// A response whose body went to a ChunkSink.
struct HttpStreamResponse {
  enum class End {
    complete,   // the whole body was handed to the sink
    declined,   // the head filter declined the body
    stopped,    // the sink returned false
    broken,     // reading failed; `error` says why
  };
  HttpResponseHead head;
  End end = End::complete;
  std::string error;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The error is the transport error when no response head arrived
  // (bad URL, name resolution, connection, TLS, time-out before the head).
  Result<HttpTextResponse> get_text(std::string_view url, const HttpRequestOptions& options = {},
                                    const HeadFilter& read_body = {});
  Result<HttpBytesResponse> get_bytes(std::string_view url, const HttpRequestOptions& options = {},
                                      const HeadFilter& read_body = {});
  Result<HttpStreamResponse> get_stream(std::string_view url, const HttpRequestOptions& options,
                                        const HeadFilter& read_body, const ChunkSink& sink);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};
