// Build-time generator: turns a directory of front-end files into a table of
// brotli streams that the launcher serves from its read-only data.
//
//   embed_files <input dir> <output .cpp> <output blob> <table name>
//
// The streams are concatenated into the blob, which the generated source pulls
// in with .incbin, so the 9 MB front end never becomes a C array. The outputs
// are rewritten only when the input changed, which keeps rebuilds quick.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct InputFile {
  std::string key;  // "/" + path relative to the input dir, forward slashes
  std::string bytes;
  std::string mime;
  std::string stream;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + path.string());
  return out.str();
}

bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool is_png(const std::string& bytes) { return bytes.starts_with("\x89PNG\r\n\x1a\n"); }

// Module scripts need an exact JavaScript type; images are told by their bytes
// first, because an image may carry any extension.
std::string mime_type(const std::string& key, const std::string& bytes) {
  if (is_png(bytes)) return "image/png";
  if (ends_with(key, ".html") || ends_with(key, ".htm")) return "text/html";
  if (ends_with(key, ".js") || ends_with(key, ".mjs")) return "text/javascript";
  if (ends_with(key, ".css")) return "text/css";
  if (ends_with(key, ".svg")) return "image/svg+xml";
  if (ends_with(key, ".json")) return "application/json";
  if (ends_with(key, ".ico")) return "image/x-icon";
  if (ends_with(key, ".woff2")) return "font/woff2";
  return "application/octet-stream";
}

bool is_text(const std::string& mime) {
  return mime.starts_with("text/") || mime == "image/svg+xml" || mime == "application/json";
}

std::string compress(const std::string& bytes, bool text) {
  BrotliEncoderState* encoder = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_QUALITY, BROTLI_MAX_QUALITY);
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_LGWIN, 22);
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_MODE, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC);
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_SIZE_HINT, static_cast<uint32_t>(bytes.size()));
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  size_t available_in = bytes.size();
  auto next_in = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t available_out = out.size();
  auto next_out = reinterpret_cast<uint8_t*>(out.data());
  bool ok = BrotliEncoderCompressStream(encoder, BROTLI_OPERATION_FINISH, &available_in, &next_in, &available_out,
                                        &next_out, nullptr) &&
            BrotliEncoderIsFinished(encoder);
  BrotliEncoderDestroyInstance(encoder);
  if (!ok) throw std::runtime_error("brotli compression failed");
  out.resize(out.size() - available_out);
  return out;
}

std::string base64(const unsigned char* data, size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<size_t>(written));
  return out;
}

std::string sha256(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string csp_hash(const std::string& bytes) {
  std::string digest = sha256(bytes);
  return "'sha256-" + base64(reinterpret_cast<const unsigned char*>(digest.data()), digest.size()) + "'";
}

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Script hashes: scripts loaded on demand first, then the ones the page names
// itself (its entry modules), each group in key order.
std::vector<std::string> script_hashes(const std::vector<InputFile>& files) {
  const InputFile* page = nullptr;
  for (const auto& f : files)
    if (f.key == "/index.html") page = &f;
  std::vector<std::string> on_demand, entries;
  for (const auto& f : files) {
    if (f.mime != "text/javascript") continue;
    bool named_by_page = page && page->bytes.find(f.key) != std::string::npos;
    (named_by_page ? entries : on_demand).push_back(csp_hash(f.bytes));
  }
  on_demand.insert(on_demand.end(), entries.begin(), entries.end());
  return on_demand;
}

std::string first_line(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

void write_if_changed(const fs::path& path, const std::string& content) {
  if (fs::exists(path) && read_file(path) == content) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 5) {
    std::cerr << "usage: embed_files <input dir> <output .cpp> <output blob> <table name>\n";
    return 2;
  }
  const fs::path input_dir = argv[1], output_cpp = argv[2], output_blob = argv[3];
  const std::string table_name = argv[4];

  std::vector<InputFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(input_dir)) {
    if (!entry.is_regular_file()) continue;
    InputFile file;
    file.key = "/" + fs::relative(entry.path(), input_dir).generic_string();
    file.bytes = read_file(entry.path());
    file.mime = mime_type(file.key, file.bytes);
    files.push_back(std::move(file));
  }
  if (files.empty()) throw std::runtime_error("no files in " + input_dir.string());
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });

  std::string inputs;
  for (const auto& f : files) inputs += f.key + '\0' + sha256(f.bytes);
  const std::string stamp = "// inputs " + hex(sha256(inputs + table_name + output_blob.string()));
  if (fs::exists(output_blob) && first_line(output_cpp) == stamp) return 0;

  std::string blob;
  std::ostringstream table;
  for (auto& f : files) {
    f.stream = compress(f.bytes, is_text(f.mime));
    table << "    {" << cpp_string(f.key) << ", " << cpp_string(f.mime) << ", " << blob.size() << ", "
          << f.stream.size() << ", " << f.bytes.size() << "},\n";
    blob += f.stream;
  }
  const std::vector<std::string> csp_hashes = script_hashes(files);
  std::ostringstream hashes;
  for (const auto& h : csp_hashes) hashes << "    " << cpp_string(h) << ",\n";

  const std::string symbol = table_name + "_streams";
  const std::string blob_path = fs::absolute(output_blob).generic_string();
  if (blob_path.find_first_of("\"\\") != std::string::npos) throw std::runtime_error("unusable build path " + blob_path);
  std::ostringstream cpp;
  cpp << stamp << "\n"
      << "// Generated by embed_files from " << input_dir.generic_string() << "; do not edit.\n"
      << "#include \"app_context/embedded_files.hpp\"\n\n"
      << "__asm__(\".section .rodata\\n\"\n"
      << "        \".balign 16\\n\"\n"
      << "        \".globl " << symbol << "\\n\"\n"
      << "        \".hidden " << symbol << "\\n\"\n"
      << "        \"" << symbol << ":\\n\"\n"
      << "        \".incbin \\\"" << blob_path << "\\\"\\n\"\n"
      << "        \".byte 0\\n\"\n"
      << "        \".previous\\n\");\n"
      << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char " << symbol << "[];\n\n"
      << "namespace {\n"
      << "constexpr EmbeddedFile files[] = {\n"
      << table.str() << "};\n"
      << "constexpr std::string_view hashes[] = {\n"
      << hashes.str() << "    \"\",  // keeps the array non-empty\n"
      << "};\n"
      << "}  // namespace\n\n"
      << "extern const EmbeddedFileTable " << table_name << ";\n"
      << "const EmbeddedFileTable " << table_name << "{files, std::span(hashes).first(" << csp_hashes.size()
      << "), " << symbol << "};\n";

  write_if_changed(output_blob, blob);
  write_if_changed(output_cpp, cpp.str());
  return 0;
} catch (const std::exception& e) {
  std::cerr << "embed_files: " << e.what() << "\n";
  return 1;
}
