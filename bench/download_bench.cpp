// The download command end to end over loopback: manifest, streaming to
// disk, hashing, checkpoints and progress events, against an in-memory HTTP
// server (the 3-second pause before "download-complete" is recorded, not
// waited); and the selection of a repair list.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>

#include "game_files/download_selection.hpp"
#include "game_files/model_json.hpp"
#include "utils/sha256_hasher.hpp"
#include "loopback_http_server.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/sleeper.hpp"
#include "temp_dir.hpp"

namespace {

// Serves `count` files of `size` bytes each, written in 1 MiB pieces.
void serve_game(LoopbackHttpServer& server, std::size_t count, std::size_t size) {
  const std::string piece(std::min<std::size_t>(size, 1 << 20), 'g');
  std::string content;
  while (content.size() < size) content += piece.substr(0, std::min(piece.size(), size - content.size()));
  const std::string hash = sha256_hex(content);

  Manifest manifest;
  manifest.base_url = server.url("/files");
  for (std::size_t i = 0; i < count; ++i) {
    const std::string path = "data/file_" + std::to_string(i) + ".bin";
    manifest.files.push_back({path, size, hash});
    LoopbackReply reply;
    reply.content_type = "application/octet-stream";
    for (std::size_t offset = 0; offset < size; offset += piece.size())
      reply.pieces.push_back(content.substr(offset, piece.size()));
    server.route("/files/" + path, reply);
  }
  server.route("/manifest.json",
               LoopbackReply::body(serialize_manifest(manifest, JsonForm::compact), "application/json"));
}

void download_game(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto size = static_cast<std::size_t>(state.range(1));
  TempDir temp;
  ::setenv("XDG_CONFIG_HOME", (temp.path() / "config-home").c_str(), 1);
  LoopbackHttpServer server;
  serve_game(server, count, size);
  ServerConfig config;
  config.test.manifest_url = server.url("/manifest.json");
  const auto config_dir = temp.path() / "config-home/QuellmarVostrand/PelruneLauncher/config";
  std::filesystem::create_directories(config_dir);
  std::ofstream(config_dir / "server_config.json") << serialize_server_config(config);

  std::size_t events = 0;
  const Window window{[&](std::string_view, std::string) { ++events; }};
  ConsoleCapture quiet;
  SleepRecorder no_pause;
  for (auto _ : state) {
    std::filesystem::remove_all(temp.path() / "game");
    std::filesystem::remove(config_dir / "download_state.json");
    const Status result = start_download_for_specific_server(window, (temp.path() / "game").string(), std::nullopt, "test");
    if (!result) state.SkipWithError(result.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * size));
  state.counters["events_per_run"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}
BENCHMARK(download_game)->Args({1, 256 << 20})->Args({256, 64 << 10})->Unit(benchmark::kMillisecond)->UseRealTime();

// A repair list of `names` paths, written with backslashes and capitals as a
// player's system may report them, against a manifest of `entries` paths.
void select_repair_files(benchmark::State& state) {
  const auto names = static_cast<std::size_t>(state.range(0));
  const auto entries = static_cast<std::size_t>(state.range(1));
  std::vector<GameFile> manifest;
  for (std::size_t i = 0; i < entries; ++i)
    manifest.push_back({"data/maps/region_" + std::to_string(i) + ".tre", 1, ""});
  std::vector<std::string> requested;
  for (std::size_t i = 0; i < names; ++i) requested.push_back("Data\\Maps\\Region_" + std::to_string(i * 2) + ".TRE");
  for (auto _ : state) benchmark::DoNotOptimize(select_repair_files(manifest, requested));
}
BENCHMARK(select_repair_files)->Args({10000, 20000})->Unit(benchmark::kMillisecond);

}  // namespace
