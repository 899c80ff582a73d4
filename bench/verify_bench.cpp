// Verification against sha256sum over the same synthetic, page-cached
// install: the sequential check against one sha256sum, the parallel check
// against sha256sum spread over every processor by xargs. Ends with the
// ratios and the throughput.
//
// VERIFY_BENCH_MIB (default 1024) and VERIFY_BENCH_FILES (default 2000) size
// the install, which is built under the temporary folder and removed at exit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "utils/sha256.hpp"
#include "game_files/verification_runs.hpp"
#include "runtime/console.hpp"

namespace {

// strtoull stops at the first non-digit and gives 0 for text with no digits, so "12abc" reads as
// 12 and "abc" reads as 0; the fallback applies only when the variable is unset.
std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtoull(text, nullptr, 10) : fallback;
}

class SyntheticInstall {
 public:
  // Built on the first call, before the calling benchmark's timed loop, and destroyed at program
  // exit. Every benchmark that uses it shares one install, and VerifyInOrder, the first of them to
  // run, pays the build cost.
  static SyntheticInstall& get() {
    static SyntheticInstall install;
    return install;
  }
  ~SyntheticInstall() {
    // Removal errors are ignored so that nothing can throw during static destruction at exit.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const std::filesystem::path& dir() const { return dir_; }
  const std::filesystem::path& name_list() const { return name_list_; }
  std::uint64_t total_bytes() const { return total_bytes_; }
  // The pointers point into files_, which is never changed after construction, so they stay valid
  // for as long as the static lives.
  std::vector<const GameFile*> entries() const {
    std::vector<const GameFile*> entries;
    for (const auto& file : files_) entries.push_back(&file);
    return entries;
  }

 private:
  SyntheticInstall() {
    const std::uint64_t file_count = env_number("VERIFY_BENCH_FILES", 2000);
    const std::uint64_t target_bytes = env_number("VERIFY_BENCH_MIB", 1024) << 20;
    // The process id in the folder name keeps concurrent runs from sharing or deleting each
    // other's install.
    dir_ = std::filesystem::temp_directory_path() / ("launcher-bench-verify-" + std::to_string(::getpid()));
    name_list_ = dir_ / "names";
    std::filesystem::create_directories(dir_ / "install");

    // Sizes spread evenly on a log scale from 1 KiB to 64 MiB, then scaled
    // to the target total: many small files and a few large ones.
    std::mt19937_64 random(42);
    // The fixed seed gives the same sizes and contents on every run with the same settings.
    std::uniform_real_distribution<double> exponent(10.0, 26.0);
    std::vector<double> weights(file_count);
    double weight_sum = 0;
    for (auto& weight : weights) weight_sum += weight = std::exp2(exponent(random));

    std::ofstream names(name_list_, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (auto& byte : block) byte = static_cast<char>(random());
    for (std::uint64_t i = 0; i < file_count; ++i) {
      // Truncation leaves the total a little under the target. With the defaults the weights sum
      // to roughly 1.2e10 against 2^30 bytes, so sizes come out near 90 bytes to 6 MB rather than
      // 1 KiB to 64 MiB.
      const auto size = static_cast<std::uint64_t>(weights[i] / weight_sum * static_cast<double>(target_bytes));
      // The files are spread over 40 subfolders by index, so file 41 goes to data/1/.
      const std::string path = "data/" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".pak";
      const auto full = dir_ / "install" / path;
      std::filesystem::create_directories(full.parent_path());
      std::ofstream out(full, std::ios::binary);
      block[0] = static_cast<char>(i);  // no two files alike
      // A size of 0 skips the loop and leaves an empty file.
      for (std::uint64_t left = size; left > 0;) {
        const auto piece = std::min<std::uint64_t>(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(piece));
        left -= piece;
      }
      out.close();
      // Hashing for the manifest is also the read that puts the file in the page cache.
      auto digest = sha256_file_hex(full);
      // The exception leaves get(), so the benchmark that first builds the install does not start
      // its loop.
      if (!digest) throw std::runtime_error("cannot hash " + full.string() + ": " + digest.error());
      files_.push_back({path, size, digest.value()});
      total_bytes_ += size;
      // NUL-separated names, relative to the install folder, for xargs -0. This is why both shell
      // commands first cd into that folder.
      names << path << '\0';
    }
  }

  std::filesystem::path dir_;
  std::filesystem::path name_list_;
  std::vector<GameFile> files_;
  std::uint64_t total_bytes_ = 0;
};

void run_shell(const std::string& command, benchmark::State& state) {
  // Any nonzero status from std::system, including a failure to start the shell, marks the
  // benchmark as failed with the whole command in the message.
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

// The checker's type is taken from check_files_in_order, so both checkers must share its
// signature. A failed result and a nonempty mismatch list both count as an error.
void verify_with(benchmark::State& state, decltype(&check_files_in_order) check) {
  auto& install = SyntheticInstall::get();
  const auto entries = install.entries();
  for (auto _ : state) {
    ConsoleCapture quiet;  // one "Verifying file" line per file
    auto mismatches = check(install.dir() / "install", entries, Window{});
    if (!mismatches || !mismatches->empty()) state.SkipWithError("the synthetic install did not verify");
  }
  // Both sides report the same byte count per iteration, so their GB/s figures compare directly
  // with the sha256sum runs.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(install.total_bytes()));
}

void VerifyInOrder(benchmark::State& state) { verify_with(state, &check_files_in_order); }

void VerifyInParallel(benchmark::State& state) { verify_with(state, &check_files_in_parallel); }

void Sha256sum(benchmark::State& state) {
  auto& install = SyntheticInstall::get();
  // Without -n, xargs packs as many names as fit on a command line, so sha256sum may run several
  // times, but always one process at a time.
  const std::string command =
      "cd '" + (install.dir() / "install").string() + "' && xargs -0 sha256sum < '" + install.name_list().string() +
      "' > /dev/null";
  for (auto _ : state) run_shell(command, state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(install.total_bytes()));
}

void Sha256sumParallel(benchmark::State& state) {
  auto& install = SyntheticInstall::get();
  // Batches of files per process: starting one process per file would
  // measure process creation rather than hashing.
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  // Aims at two batches per processor. For example, 2000 files on 8 processors gives 125 names per
  // process, which makes 16 processes. The floor of 1 covers installs with fewer files than twice
  // the number of processors.
  const std::size_t batch = std::max<std::size_t>(1, install.entries().size() / (2 * processors));
  const std::string command = "cd '" + (install.dir() / "install").string() + "' && xargs -0 -n " +
                              std::to_string(batch) + " -P " + std::to_string(processors) + " sha256sum < '" +
                              install.name_list().string() + "' > /dev/null";
  for (auto _ : state) run_shell(command, state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(install.total_bytes()));
}

void Sha256FileHex(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const auto path = std::filesystem::temp_directory_path() / ("launcher-bench-hash-" + std::to_string(::getpid()));
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the first hash.
  std::ofstream(path, std::ios::binary).write(std::string(size, 'x').data(), static_cast<std::streamsize>(size));
  for (auto _ : state) benchmark::DoNotOptimize(sha256_file_hex(path));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  std::filesystem::remove(path);
}

// Benchmarks run in the order they are registered, so each launcher check runs just before the
// sha256sum run it is compared with.
BENCHMARK(Sha256FileHex)->Arg(4 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(VerifyInOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VerifyInParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Sha256sumParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints as usual and remembers each benchmark's seconds per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Records real time per iteration for each successful run, keyed by function name. A later run
  // with the same name, such as another argument or a repetition, overwrites the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        seconds_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
  }

  // The ratio is their seconds divided by ours, which equals our throughput over theirs. For
  // example, 1.00 s for the launcher against 0.95 s for sha256sum gives 0.95, which just meets the
  // sequential goal. If either run is missing, the method returns before touching the install, so
  // a filtered run never builds it just to print.
  void print_comparison(const char* label, const char* ours, const char* theirs, double goal) const {
    auto a = seconds_.find(ours), b = seconds_.find(theirs);
    if (a == seconds_.end() || b == seconds_.end()) return;
    const double bytes = static_cast<double>(SyntheticInstall::get().total_bytes());
    std::printf("%s over %.2f GB: launcher %.3f s (%.2f GB/s), %s %.3f s (%.2f GB/s), throughput ratio %.2f (goal >= %.2f)\n",
                label, bytes / 1e9, a->second, bytes / a->second / 1e9, theirs, b->second, bytes / b->second / 1e9,
                b->second / a->second, goal);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

// Replaces the standard benchmark main so that the reporter can be installed and the comparisons
// printed after all runs. The goals are only printed and never change the exit status.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_comparison("sequential", "VerifyInOrder", "Sha256sum", 0.95);
  reporter.print_comparison("parallel", "VerifyInParallel", "Sha256sumParallel", 0.9);
  benchmark::Shutdown();
}
