/*
 * Decodes a whole brotli stream from memory into one growing buffer. Each loop step resumes the
 * decoder where the last one stopped, doubles the buffer whenever the decoder runs out of room,
 * and ends on success, on an error, or when input runs out before the stream's end.
 */
#include "app_context/brotli_stream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <string>

Result<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream, std::size_t capacity) {
  // The decoder state is owned here and destroyed on every return, including the failure returns
  // inside the loop.
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return fail("brotli: out of memory");

  // At least 64 bytes even when `capacity` is 0, so doubling always grows the buffer: 0 gives 64,
  // then 128, then 256.
  std::vector<std::uint8_t> out(std::max<std::size_t>(capacity, 64));
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t written = 0;
  for (;;) {
    // The output pointer is recomputed from `written` on every pass, because the resize below may
    // move the buffer's storage.
    std::size_t available_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // The decoder lowered `available_out` by what it wrote, so this gives the total bytes decoded
    // so far.
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Success with input still left means the span held more than one stream, which is refused
        // rather than ignored.
        if (available_in != 0) return fail("brotli: trailing bytes after the stream");
        // Shrinks the buffer from its allocated size to the decoded length.
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // The whole stream was passed at once, so a request for more input means it ends early.
        return fail("brotli: truncated stream");
      case BROTLI_DECODER_RESULT_ERROR:
        return fail(std::string("brotli: ") + BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
  }
}
