// Micro-benchmarks of the record reader, of the measurement by each set of rules and of the
// whole per-file analysis on a source held in memory, so that the hot path can be timed without the
// file system, the search or the report file's disk writes. The input is a corpus file
// (BENCH_INPUT, or the fixed callgrind input that bench/run generates); bytes per second are the
// figure to compare.
//
//   build-release/bench/micro_bench [--benchmark_filter=...]

#include "analysis/measure_file.hpp"
#include "platform/system.hpp"
#include "report/file_results.hpp"
#include "report/totals.hpp"
#include "runtime/console.hpp"
#include "scan/inventory/inventory_reader.hpp"
#include "textio/text_record_file.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using loctaly::platform::DirectoryEntry;
using loctaly::platform::FileInfo;
using loctaly::platform::FileType;
using loctaly::platform::LocalDate;
using loctaly::platform::Result;

// One source file in memory; every write succeeds and is dropped.
class MemorySystem : public loctaly::platform::System {
 public:
  explicit MemorySystem(const std::vector<char>& source) : source_(source) {}

  Result openForReading(const std::string& /*path*/) override {
    offset_ = 0;
    return {3, 0};
  }
  Result openForWriting(const std::string& /*path*/) override { return {4, 0}; }
  Result lockFile(int /*fd*/, bool /*exclusive*/) override { return {}; }
  Result truncateFile(int /*fd*/, std::int64_t /*length*/) override { return {}; }
  Result readFile(int /*fd*/, char* buffer, std::size_t size) override {
    std::size_t left = source_.size() - offset_;
    std::size_t take = size < left ? size : left;
    std::memcpy(buffer, source_.data() + offset_, take);
    offset_ += take;
    return {static_cast<std::int64_t>(take), 0};
  }
  Result writeFile(int /*fd*/, const char* /*data*/, std::size_t size) override {
    return {static_cast<std::int64_t>(size), 0};
  }
  Result closeFile(int /*fd*/) override { return {}; }
  Result fileInfo(int /*fd*/, FileInfo& info) override {
    info.type = FileType::Regular;
    info.anyWriteBit = true;
    return {};
  }
  Result pathInfo(const std::string& /*path*/, FileInfo& info) override {
    return fileInfo(0, info);
  }
  Result openDirectory(const std::string& /*path*/) override { return {0, 2}; }
  Result readDirectory(std::int64_t /*handle*/, DirectoryEntry& /*entry*/) override { return {}; }
  Result closeDirectory(std::int64_t /*handle*/) override { return {}; }
  LocalDate localDate() override { return {2026, 1, 1}; }
  Result writeStandard(int /*fd*/, const char* /*data*/, std::size_t size) override {
    return {static_cast<std::int64_t>(size), 0};
  }
  bool standardOutputIsTerminal() override { return false; }
  void ignoreBrokenPipeAndFileSizeSignals() override {}
  [[noreturn]] void exitProcess(int status) override { std::exit(status); }
  Result createNewFile(const std::string& /*path*/) override { return {4, 0}; }
  Result renameFile(const std::string& /*from*/, const std::string& /*to*/) override { return {}; }
  Result unlinkFile(const std::string& /*path*/) override { return {}; }
  std::uint64_t unpredictableNumber() override { return 0; }

 private:
  const std::vector<char>& source_;
  std::size_t offset_ = 0;
};

const std::vector<char>& input() {
  static const std::vector<char> bytes = [] {
    const char* env = std::getenv("BENCH_INPUT");
    std::string path = env != nullptr ? env : LOCTALY_BENCH_DEFAULT_INPUT;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "micro_bench: cannot open %s (run bench/run once, or set BENCH_INPUT)\n",
                   path.c_str());
      std::exit(1);
    }
    std::vector<char> data;
    char block[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
      data.insert(data.end(), block, block + n);
    }
    std::fclose(file);
    return data;
  }();
  return bytes;
}

void readRecords(benchmark::State& state) {
  MemorySystem system(input());
  loctaly::textio::TextRecordFile file(system);
  loctaly::textio::Record record;
  std::int64_t records = 0;
  for (auto _ : state) {
    file.name = "IN.CBL";
    (void)loctaly::textio::openInput(file);
    while (loctaly::textio::readRecord(file, record).isSuccess()) {
      benchmark::DoNotOptimize(record);
      ++records;
    }
    loctaly::textio::closeFile(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input().size()));
  state.counters["records"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(readRecords)->Unit(benchmark::kMillisecond);

void analyseFile(benchmark::State& state) {
  MemorySystem system(input());
  loctaly::runtime::Console console(system);
  loctaly::textio::TextRecordFile report(system);
  report.name = "OUT.LTY";
  (void)loctaly::textio::openOutput(report);
  loctaly::report::GrandTotals totals;
  loctaly::report::ResultsOutput output{system, console, report, totals, true};
  loctaly::textio::TextRecordFile source(system);
  for (auto _ : state) {
    source.name = "IN.CBL";
    (void)loctaly::textio::openInput(source);
    const loctaly::analysis::Measurement measured = loctaly::analysis::measureFile(source);
    auto end = loctaly::report::reportFileResults(output, loctaly::report::fileResultsOf(measured));
    benchmark::DoNotOptimize(end);
    loctaly::textio::closeFile(source);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input().size()));
}
BENCHMARK(analyseFile)->Unit(benchmark::kMillisecond);

// The input with its ASCII letters in lower case: keywords that only the any-case rules find.
const std::vector<char>& lowerCaseInput() {
  static const std::vector<char> bytes = [] {
    std::vector<char> lower = input();
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return lower;
  }();
  return bytes;
}

// The measurement alone, nothing reported, by each set of rules on the same bytes.
void measureByRules(benchmark::State& state, loctaly::analysis::MeasureRules rules,
                    bool lowerCase) {
  const std::vector<char>& bytes = lowerCase ? lowerCaseInput() : input();
  MemorySystem system(bytes);
  loctaly::textio::TextRecordFile source(system);
  std::uint64_t statements = 0;
  for (auto _ : state) {
    source.name = "IN.CBL";
    (void)loctaly::textio::openInput(source);
    const loctaly::analysis::Measurement measured = loctaly::analysis::measureFile(source, rules);
    statements += measured.statements;
    benchmark::DoNotOptimize(measured);
    loctaly::textio::closeFile(source);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["statements"] =
      static_cast<double>(statements) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(measureByRules, upperOnly, loctaly::analysis::kReportRules, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measureByRules, anyCase, loctaly::analysis::kCodeBaseRules, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measureByRules, anyCaseOnLowerCase, loctaly::analysis::kCodeBaseRules, true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(measureByRules, compiler, loctaly::analysis::kCompilerRules, false)
    ->Unit(benchmark::kMillisecond);

// The scan's inventory of the same bytes, handed on in the pieces a read buffer reads, one
// inventory kept from run to run as a worker keeps it: its cost beside the measurement's.
void inventory(benchmark::State& state) {
  const std::vector<char>& bytes = input();
  const std::string_view text(bytes.data(), bytes.size());
  constexpr std::size_t kPiece = 256 * 1024;
  loctaly::scan::SourceInventory out;
  loctaly::scan::InventoryReader reader(out);
  std::uint64_t decisions = 0;
  for (auto _ : state) {
    reader.begin(loctaly::analysis::SourceFormat::Fixed);
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      reader.feed(text.substr(at, kPiece));
    }
    reader.finish();
    for (const loctaly::scan::CompilationUnit& unit : out.units) {
      decisions += unit.figures.decisions;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["time/byte"] = benchmark::Counter(
      static_cast<double>(bytes.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["units"] = static_cast<double>(out.units.size());
  state.counters["calls"] = static_cast<double>(out.calls.size());
  state.counters["decisions"] =
      static_cast<double>(decisions) / static_cast<double>(state.iterations());
}
BENCHMARK(inventory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
