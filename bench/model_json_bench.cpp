/*
 * Times the JSON model code on fixed inputs: building one download-progress payload, parsing a
 * compact manifest of 10,000 entries, and writing an indented download state that holds a manifest
 * of the same size.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "game_files/model_json.hpp"

namespace {

// Each entry gets a distinct path, a size of 1,000,000 plus its index, and a 64-character hash
// made of one letter from 'a' to 'f', picked by index modulo 6.
Manifest sample_manifest(int files) {
  Manifest manifest{{}, "http://127.0.0.1:8080/files/", "2024-05-01"};
  for (int i = 0; i < files; ++i)
    manifest.files.push_back({"data/sku." + std::to_string(i) + "/patch_" + std::to_string(i) + ".tre",
                              1'000'000u + static_cast<unsigned>(i), std::string(64, 'a' + i % 6)});
  return manifest;
}

// Built once per chunk written by a download.
void download_progress_payload(benchmark::State& state) {
  const DownloadProgress progress{"data/sku.0/patch_00.tre", 123'456'789, 987'654'321, 17, 4'096};
  for (auto _ : state) benchmark::DoNotOptimize(serialize_download_progress(progress));
}
BENCHMARK(download_progress_payload);

void read_manifest(benchmark::State& state) {
  // The text is built once, before the loop, so only parsing is timed, and the byte rate counts
  // JSON bytes read.
  const std::string text = serialize_manifest(sample_manifest(static_cast<int>(state.range(0))), JsonForm::compact);
  for (auto _ : state) benchmark::DoNotOptimize(parse_manifest_bytes(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(read_manifest)->Arg(10'000);

void write_download_state(benchmark::State& state) {
  const DownloadState download_state{"/home/player/Games/Pelrune", {}, sample_manifest(10'000), true, "live"};
  for (auto _ : state) benchmark::DoNotOptimize(serialize_download_state(download_state, JsonForm::indented));
}
BENCHMARK(write_download_state);

}  // namespace
