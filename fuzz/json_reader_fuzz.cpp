// Any bytes as a JSON output of loctaly-scan read back for a comparison. The reader never
// crashes, hangs or leaks; a refusal is one line of valid UTF-8 that names the document; a
// measurement read is of a version read here, from bytes that are JSON, with verbs in order
// and sums that fit; and the same bytes read from a file in small chunks give the same answer.
#include "scan/compare/json_reader.hpp"
#include "scan/text/utf8.hpp"
#include "support/fake_system.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

using namespace loctaly;
using namespace loctaly::scan;

namespace {

void check(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

constexpr std::string_view kName = "in.json";

void checkRefusal(const JsonRefusal& refusal) {
  const std::string_view message = refusal.message;
  check(message.starts_with(std::string(kName) + ": ") && message.size() > kName.size() + 2);
  check(isValidUtf8(message));
  for (const char c : message) {
    check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
}

void checkMeasurement(const MeasuredSet& set, std::string_view document) {
  check(set.version >= kOldestReadVersion && set.version <= kNewestReadVersion);
  check(set.generator.starts_with("loctaly-scan "));
  check(set.source == kName);
  // What is read is JSON (nlohmann's own judgement, from a parser that holds nothing).
  check(nlohmann::json::accept(document));
  std::array<std::uint64_t, kComparedColumns.size()> sums{};
  std::array<std::uint64_t, analysis::kVerbCount> verbSums{};
  for (const FileFigures& file : set.files) {
    for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
      check(!__builtin_add_overflow(sums[column], file.figures[column],
                                    &sums[column]));
    }
    int previous = -1;
    for (const auto& [verb, count] : file.verbs) {
      check(verb<analysis::kVerbCount&& static_cast<int>(verb)> previous && count != 0);
      check(!__builtin_add_overflow(verbSums[verb], count, &verbSums[verb]));
      previous = verb;
    }
  }
}

void checkSame(const ReadMeasurement& left, const ReadMeasurement& right) {
  check(left.index() == right.index());
  if (const auto* refusal = std::get_if<JsonRefusal>(&left)) {
    check(refusal->message == std::get<JsonRefusal>(right).message);
    return;
  }
  const auto& one = std::get<MeasuredSet>(left);
  const auto& other = std::get<MeasuredSet>(right);
  check(one.roots == other.roots && one.generator == other.generator &&
        one.version == other.version && one.errors == other.errors && one.files == other.files);
}

// libFuzzer's inputs are short, the reader's limits long: an input that begins with 0x01 and
// two bytes of a count is PREFIX 0x01 UNIT 0x01 SUFFIX, read as PREFIX, then UNIT up to 8 times
// the count (up to 524,280 times, 4 MiB at most), then SUFFIX, so that strings, numbers and runs of whitespace
// of any length, on either side of the limits, are reached.
std::string expanded(std::string_view input) {
  constexpr char kMark = '\x01';
  if (input.size() < 3 || input[0] != kMark) {
    return std::string(input);
  }
  const std::size_t times = (static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8 |
                             static_cast<unsigned char>(input[2])) *
                            8;
  std::string_view rest = input.substr(3);
  const std::size_t first = rest.find(kMark);
  const std::size_t second = first == std::string_view::npos ? first : rest.find(kMark, first + 1);
  if (second == std::string_view::npos) {
    return std::string(input);
  }
  const std::string_view unit = rest.substr(first + 1, second - first - 1);
  // Past the reader's limits many times over, within a few MiB.
  constexpr std::size_t kLongestDocument = std::size_t{4} << 20;
  const std::size_t repeats = unit.empty() ? 0 : std::min(times, kLongestDocument / unit.size());
  std::string document(rest.substr(0, first));
  document.reserve(document.size() + unit.size() * repeats + rest.size() - second);
  for (std::size_t i = 0; i < repeats; ++i) {
    document += unit;
  }
  document += rest.substr(second + 1);
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = expanded(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view document = bytes;
  const bool longInput = document.size() != size;
  const ReadMeasurement whole = parseMeasurementJson(document, kName);
  if (const auto* refusal = std::get_if<JsonRefusal>(&whole)) {
    checkRefusal(*refusal);
  } else {
    checkMeasurement(std::get<MeasuredSet>(whole), document);
  }

  testing::FakeSystem system;
  system.addFile(std::string(kName), std::string(document));
  // Small chunks for a short input; for a long one, chunks that keep a run short.
  system.setReadChunkLimit(longInput ? 4093 + size % 13 : 1 + size % 13);
  checkSame(readMeasurementJson(system, std::string(kName), kName), whole);
  check(system.openDescriptors() == 0);
  return 0;
}
