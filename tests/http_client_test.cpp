/*
 * Tests HttpClient against a LoopbackHttpServer whose routes reply with scripted bodies, framings
 * and pacing. get_text and get_bytes return the parsed head together with a separate result for
 * the body, so a body failure still leaves the outer response ok. get_stream takes a head callback
 * that may decline the body and a sink that receives each chunk and may stop the transfer. The
 * cases cover framing, charset decoding, declined, cut-short and oversized bodies, unreachable or
 * malformed URLs, and what the client puts in its request.
 */
#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "loopback_http_server.hpp"

namespace {

using End = HttpStreamResponse::End;

TEST(HttpClientTest, ReasonPhrasesComeFromTheStandardTable) {
  EXPECT_EQ(standard_reason_phrase(200), "OK");
  EXPECT_EQ(standard_reason_phrase(404), "Not Found");
  EXPECT_EQ(standard_reason_phrase(503), "Service Unavailable");
  // 299 and 599 fall in the success and server-error ranges but have no standard phrase, so the
  // table gives nullopt instead of a class default.
  EXPECT_EQ(standard_reason_phrase(299), std::nullopt);
  EXPECT_EQ(standard_reason_phrase(599), std::nullopt);
}

TEST(HttpClientTest, ReadsTheHeadAndTheWholeBody) {
  struct Case {
    const char* name;
    LoopbackReply::Framing framing;
    std::optional<std::uint64_t> announced;
  };
  // Length framing announces 12, the byte count of the three pieces joined; chunked framing
  // announces nothing, so content_length stays empty.
  const Case cases[] = {{"length", LoopbackReply::Framing::length, 12},
                        {"chunked", LoopbackReply::Framing::chunked, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server;
    LoopbackReply reply = LoopbackReply::body("", "application/json", 201);
    // The trailing spaces must come back too, which shows the body is returned exactly as sent.
    reply.pieces = {"{\"a\":", "\"bc\"}", "  "};
    reply.framing = c.framing;
    server.route("/m.json", reply);

    HttpClient client;
    auto response = client.get_text(server.url("/m.json"));
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().head.status, 201);
    // The mixed-case name checks that header lookup ignores case.
    EXPECT_EQ(response.value().head.header("CONTENT-type"), "application/json");
    EXPECT_EQ(response.value().head.content_length, c.announced);
    ASSERT_TRUE(response.value().text.ok());
    EXPECT_EQ(response.value().text.value(), "{\"a\":\"bc\"}  ");
  }
}

TEST(HttpClientTest, DecodesTheBodyByTheCharsetOfItsContentType) {
  struct Case {
    std::optional<std::string> content_type;
    std::string bytes;
    std::string text;
  };
  // Each case pairs raw bytes with the UTF-8 the client must produce. ISO-8859-1 and windows-1252
  // bytes are converted, and a quoted parameter with a capitalised name is still honoured. UTF-8
  // passes unchanged, a byte invalid in UTF-8 with no charset becomes the three bytes of U+FFFD,
  // and an unknown charset does not fail the read.
  const Case cases[] = {
      {"text/plain; charset=ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
      {"text/plain; Charset=\"windows-1252\"", "\x80", "\xE2\x82\xAC"},
      {"text/plain; charset=utf-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"text/plain", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"text/plain; charset=no-such-charset", "ok", "ok"},
  };
  LoopbackHttpServer server;
  HttpClient client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content_type.value_or("none"));
    // The same route is set again for each case, and the test relies on the newest reply being
    // served.
    server.route("/t", LoopbackReply::body(c.bytes, c.content_type));
    auto response = client.get_text(server.url("/t"));
    ASSERT_TRUE(response.ok()) << response.error();
    ASSERT_TRUE(response.value().text.ok());
    EXPECT_EQ(response.value().text.value(), c.text);
  }
}

TEST(HttpClientTest, DeclinedBodyIsNotRead) {
  LoopbackHttpServer server;
  server.route("/missing", LoopbackReply::body("{}", "application/json", 404));
  HttpClient client;
  bool sink_called = false;
  // The head callback sees the head before any body is read; returning false for the 404 ends the
  // call with End::declined and the sink is never called.
  auto response = client.get_stream(
      server.url("/missing"), {}, [](const HttpResponseHead& head) { return head.success(); },
      [&](std::string_view) { return sink_called = true; });
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response.value().head.status, 404);
  EXPECT_EQ(response.value().end, End::declined);
  EXPECT_FALSE(sink_called);

  // Declining through get_text gives an ok response whose body text is empty.
  auto text = client.get_text(server.url("/missing"), {}, [](const HttpResponseHead&) { return false; });
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().text.value(), "");
}

// The server writes a piece only once the client has taken the one before,
// so each piece reaches the sink on its own.
TEST(HttpClientTest, StreamsADrippedBodyChunkByChunk) {
  std::mutex mutex;
  std::condition_variable received;
  std::size_t chunks = 0;

  LoopbackHttpServer server;
  LoopbackReply reply;
  reply.pieces = {"first-", "second-", "third"};
  reply.framing = LoopbackReply::Framing::chunked;
  // Piece i waits until the client has delivered i chunks, so the pieces cannot merge into one
  // read; the ten-second limit keeps a stuck client from hanging the server.
  reply.before_piece = [&](std::size_t i) {
    std::unique_lock lock(mutex);
    received.wait_for(lock, std::chrono::seconds(10), [&] { return chunks >= i; });
  };
  server.route("/drip", reply);

  std::string body;
  HttpClient client;
  auto response = client.get_stream(server.url("/drip"), {}, {}, [&](std::string_view chunk) {
    std::lock_guard lock(mutex);
    body += chunk;
    ++chunks;
    // Wakes the server thread waiting in before_piece.
    received.notify_all();
    return true;
  });
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response.value().end, End::complete);
  EXPECT_EQ(body, "first-second-third");
  // Exactly three sink calls confirms each piece arrived on its own.
  EXPECT_EQ(chunks, 3u);
}

TEST(HttpClientTest, ABodyCutShortOfItsLengthIsAReadError) {
  LoopbackHttpServer server;
  LoopbackReply reply = LoopbackReply::body("partial", "application/octet-stream");
  // Here the head announces 8 bytes, but only the 7 of "partial" are sent before the connection
  // closes.
  reply.framing = LoopbackReply::Framing::cut_short;
  server.route("/cut", reply);

  HttpClient client;
  std::string received;
  auto stream = client.get_stream(server.url("/cut"), {}, {}, [&](std::string_view chunk) {
    received += chunk;
    return true;
  });
  ASSERT_TRUE(stream.ok()) << stream.error();
  EXPECT_EQ(stream.value().head.content_length, 8u);
  // The bytes that did arrive still reached the sink; the shortfall shows up as End::broken with a
  // message, not as a failed request.
  EXPECT_EQ(stream.value().end, End::broken);
  EXPECT_FALSE(stream.value().error.empty());
  EXPECT_EQ(received, "partial");

  auto text = client.get_text(server.url("/cut"));
  ASSERT_TRUE(text.ok()) << text.error();
  // Through get_text the same cut makes the body result fail while the response itself stays ok.
  EXPECT_FALSE(text.value().text.ok());
}

TEST(HttpClientTest, ABodyReadWholeStopsAtItsLimit) {
  constexpr std::size_t mebibyte = std::size_t{1} << 20;
  constexpr std::size_t piece = 64 * 1024;
  HttpRequestOptions options;
  // A limit of exactly 1 MiB: /fits sits on the limit and must pass, while /over is one byte past
  // it.
  options.max_body_bytes = mebibyte;

  LoopbackHttpServer server;
  server.route("/fits", LoopbackReply::body(std::string(mebibyte, 'a')));
  server.route("/over", LoopbackReply::body(std::string(mebibyte + 1, 'a')));
  std::atomic<std::size_t> pieces_sent = 0;
  LoopbackReply endless = LoopbackReply::endless(std::string(piece, 'a'));
  // Counts each 64 KiB piece just before the server sends it, so the check below can bound how
  // much the client pulled.
  endless.before_piece = [&](std::size_t) { ++pieces_sent; };
  server.route("/endless", endless);

  HttpClient client;
  auto fits = client.get_bytes(server.url("/fits"), options);
  ASSERT_TRUE(fits.ok()) << fits.error();
  ASSERT_TRUE(fits.value().bytes.ok()) << fits.value().bytes.error();
  EXPECT_EQ(fits.value().bytes.value().size(), mebibyte);
  for (const char* path : {"/over", "/endless"}) {
    SCOPED_TRACE(path);
    auto response = client.get_text(server.url(path), options);
    ASSERT_TRUE(response.ok()) << response.error();
    ASSERT_FALSE(response.value().text.ok());
    // Both the announced and the endless body fail with the same message, which names the limit in
    // MiB.
    EXPECT_EQ(response.value().text.error(), "response body is larger than 1 MiB");
  }
  // Beyond the limit only what the sockets buffered was ever sent.
  EXPECT_LT(pieces_sent.load() * piece, 32 * mebibyte);
}

// Only a body that announces no length is held to the stream limit; one
// that announces its length is read to that length.
TEST(HttpClientTest, AStreamWithoutALengthStopsAtItsLimit) {
  constexpr std::size_t mebibyte = std::size_t{1} << 20;
  HttpRequestOptions options;
  // Only the limit for bodies without a length is set, so /announced, a 2 MiB body with a
  // Content-Length, must still be read whole.
  options.max_unannounced_stream_bytes = mebibyte;

  LoopbackHttpServer server;
  LoopbackReply fits = LoopbackReply::body(std::string(mebibyte, 'a'));
  fits.framing = LoopbackReply::Framing::chunked;
  server.route("/fits", fits);
  server.route("/announced", LoopbackReply::body(std::string(2 * mebibyte, 'a')));
  server.route("/endless", LoopbackReply::endless(std::string(64 * 1024, 'a')));

  struct Case {
    const char* path;
    End end;
    std::size_t at_most;
  };
  const Case cases[] = {{"/fits", End::complete, mebibyte},
                        {"/announced", End::complete, 2 * mebibyte},
                        {"/endless", End::broken, mebibyte}};
  HttpClient client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::size_t received = 0;
    auto response = client.get_stream(server.url(c.path), options, {}, [&](std::string_view chunk) {
      received += chunk.size();
      return true;
    });
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().end, c.end) << response.value().error;
    EXPECT_LE(received, c.at_most);
    // A complete stream must deliver exactly the expected size; a broken one reports the same
    // limit message that whole-body reads give.
    if (c.end == End::complete) EXPECT_EQ(received, c.at_most);
    else EXPECT_EQ(response.value().error, "response body is larger than 1 MiB");
  }
}

TEST(HttpClientTest, SinkCanStopTheTransfer) {
  LoopbackHttpServer server;
  server.route("/f", LoopbackReply::body("abc"));
  HttpClient client;
  // A sink that returns false ends the call with End::stopped, still inside an ok response.
  auto response = client.get_stream(server.url("/f"), {}, {}, [](std::string_view) { return false; });
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response.value().end, End::stopped);
}

TEST(HttpClientTest, NoResponseIsARequestError) {
  HttpClient client;
  // The port is closed, so the connection is refused; the query value is there to check that error
  // text never echoes it.
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/m.json?token=secret";
  // A refused connection, an unparsable URL and an unsupported scheme must each give a non-empty
  // request error.
  for (const std::string& url : {closed, std::string("not a url"), std::string("ftp://127.0.0.1/x")}) {
    SCOPED_TRACE(url);
    auto response = client.get_text(url);
    ASSERT_FALSE(response.ok());
    EXPECT_FALSE(response.error().empty());
    EXPECT_EQ(response.error().find("secret"), std::string::npos);
  }
}

TEST(HttpClientTest, SendsAUserAgentOnlyWhenAsked) {
  LoopbackHttpServer server;
  server.route("/ua", LoopbackReply::body("x"));
  HttpClient client;
  HttpRequestOptions with_agent;
  with_agent.user_agent = "Pelrune-Launcher/1.0";
  ASSERT_TRUE(client.get_text(server.url("/ua"), with_agent).ok());
  ASSERT_TRUE(client.get_text(server.url("/ua")).ok());
  const auto requests = server.requests();
  // The server records requests in order, so index 0 is the call that set an agent.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].user_agent, "Pelrune-Launcher/1.0");
  // Without user_agent set, the request carries no User-Agent header at all.
  EXPECT_EQ(requests[1].user_agent, std::nullopt);
}

TEST(HttpClientTest, SendsPathsAsABrowserWould) {
  LoopbackHttpServer server;
  server.route("/files/Data/My Textures.tre", LoopbackReply::body("x"));
  HttpClient client;
  // The client turns the backslash into a slash, and the space reaches the server in a form that
  // matches the registered route, so the reply is 200.
  auto response = client.get_text(server.url("/files/Data\\My Textures.tre"));
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response.value().head.status, 200);
}

}  // namespace
