// The scan's output writers on 100,000 rows held in memory, one benchmark per output form,
// with and without the verb columns, into a sink that keeps only the byte count. The rows look
// like a real code base's (paths of 30 to 60 bytes, eight-letter program names, a few verbs),
// with one in a hundred needing escapes.
//
//   build-release/bench/scan_output_bench [--benchmark_filter=...]

#include "scan/cli/output_forms.hpp"
#include "scan/measure/row.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/text/sink.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace loctaly::scan;

// Serves as the number of rows built, the reserved capacity and the "rows" counter.
constexpr std::size_t kRows = 100000;

class CountingSink final : public Sink {
 public:
  void write(std::string_view bytes) override { bytes_ += bytes.size(); }
  [[nodiscard]] std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

std::vector<Row> makeRows() {
  std::vector<Row> rows;
  rows.reserve(kRows);
  for (std::size_t index = 0; index < kRows; ++index) {
    Row row;
    // Indices 0, 3, 6 and so on become copybooks: 33,334 of them beside 66,666 programs.
    row.kind = index % 3 == 0 ? RowKind::Copybook : RowKind::Program;
    row.root = "src";
    row.path = "src/app/module-" + std::to_string(index / 100) + "/PGM" + std::to_string(index) +
               (row.kind == RowKind::Copybook ? ".cpy" : ".cbl");
    // Rows 7, 107, 207 and so on get a space, quotes, a comma, a line feed and a byte that is not
    // valid UTF-8.
    if (index % 100 == 7) {
      row.path += " \"copy, 2\"\n\xFF";
    }
    if (row.kind == RowKind::Program) {
      row.programId = "PGM" + std::to_string(index % 100000);
    }
    // Runs from 200 to 5,199. The initialiser below is positional, so it must follow the order of
    // the members of Figures. Each product is taken before its division, since 6 / 10 alone is 0
    // in integers. Index 1000 gives 1,200 lines, then 720, 360, 60, 400, 600, 120 and 96,000.
    const std::uint64_t lines = 200 + index % 5000;
    row.figures = Figures{1,
                          row.kind == RowKind::Program ? 1U : 0U,
                          row.kind == RowKind::Copybook ? 1U : 0U,
                          lines,
                          lines * 6 / 10,
                          lines * 3 / 10,
                          lines / 20,
                          lines / 3,
                          lines / 2,
                          lines / 10,
                          lines * 80,
                          {}};
    // These indices are written by hand: a change in the verb order would move the counts to other
    // verbs without a compile error.
    row.figures.verbs[30] = lines / 8;   // MOVE
    row.figures.verbs[33] = lines / 20;  // PERFORM
    row.figures.verbs[25] = lines / 15;  // IF
    rows.push_back(std::move(row));
  }
  return rows;
}

// Built on the first call and shared by all the benchmarks. writeAll makes that call while summing
// the totals, before its timed loop, so building the rows is not timed.
const std::vector<Row>& rows() {
  static const std::vector<Row> kept = makeRows();
  return kept;
}

void writeAll(benchmark::State& state, Format format, bool verbs) {
  const OutputOptions options{GroupBy::File, verbs, {"src"}, "loctaly-scan 1.0.1"};
  Row totals;
  totals.kind = RowKind::Total;
  for (const Row& row : rows()) {
    totals.figures.add(row.figures);
  }
  std::size_t bytes = 0;
  // Each pass makes a new sink and writer, so their construction is timed too and no output is
  // carried over.
  for (auto _ : state) {
    CountingSink sink;
    const MeasurementWriter made = outputFormOf(format).measurementWriter(options, sink);
    FileRowWriter& writer = *made.output().files;
    writer.begin();
    for (const Row& row : rows()) {
      writer.row(row);
    }
    writer.end(totals, {});
    // Every pass writes the same rows, so the last pass's count times the iterations is the total
    // for the rate.
    bytes = sink.bytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["rows"] = static_cast<double>(kRows);
}

void table(benchmark::State& state) {
  writeAll(state, Format::Table, false);
}
void tableVerbs(benchmark::State& state) {
  writeAll(state, Format::Table, true);
}
void csv(benchmark::State& state) {
  writeAll(state, Format::Csv, false);
}
void csvVerbs(benchmark::State& state) {
  writeAll(state, Format::Csv, true);
}
// There is no second JSON benchmark: checkJson in the output fuzzer expects the non-zero verbs
// whatever the verbs option says.
void json(benchmark::State& state) {
  writeAll(state, Format::Json, false);
}
void markdown(benchmark::State& state) {
  writeAll(state, Format::Markdown, false);
}
void markdownVerbs(benchmark::State& state) {
  writeAll(state, Format::Markdown, true);
}

BENCHMARK(table)->Unit(benchmark::kMillisecond);
BENCHMARK(tableVerbs)->Unit(benchmark::kMillisecond);
BENCHMARK(csv)->Unit(benchmark::kMillisecond);
BENCHMARK(csvVerbs)->Unit(benchmark::kMillisecond);
BENCHMARK(json)->Unit(benchmark::kMillisecond);
BENCHMARK(markdown)->Unit(benchmark::kMillisecond);
BENCHMARK(markdownVerbs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
