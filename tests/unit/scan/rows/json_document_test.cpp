#include "scan/rows/json_document.hpp"

#include "scan/rows/copybook_columns.hpp"
#include "scan/rows/row_columns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

using Json = nlohmann::ordered_json;

// The keys the description gives a row of `order` in the row set `rowSet`, or with `totals`
// the totals' object, in order.
template <typename Order>
std::vector<std::string> describedKeys(const Order& order, std::uint8_t rowSet, bool totals) {
  std::vector<std::string> keys;
  for (const auto* column : order) {
    if (totals ? isFigure(column->kind) : column->on(rowSet)) {
      keys.emplace_back(column->key);
    }
  }
  return keys;
}

template <typename ColumnType, std::size_t N>
std::vector<std::string> describedKeys(const std::array<ColumnType, N>& members) {
  std::vector<std::string> keys;
  for (const ColumnType& member : members) {
    keys.emplace_back(member.key);
  }
  return keys;
}

// The keys of `object` in order, less each `<key>_base64` that stands right after its key.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    if (!keys.empty() && key == keys.back() + std::string(kExactBytesSuffix)) {
      continue;
    }
    keys.push_back(key);
  }
  return keys;
}

// A document of the version written has exactly the members described, in order; one of an
// older version only members described.
void expectDescribed(const Json& object, const std::vector<std::string>& described, bool current) {
  const std::vector<std::string> keys = keysOf(object);
  if (current) {
    EXPECT_EQ(keys, described);
    return;
  }
  for (const std::string& key : keys) {
    EXPECT_NE(std::find(described.begin(), described.end(), key), described.end()) << key;
  }
}

Json sample(std::string_view name) {
  std::ifstream file(std::string(LOCTALY_SCAN_SAMPLES) + "/json/" + std::string(name));
  return Json::parse(std::string(std::istreambuf_iterator<char>(file), {}));
}

// The documents of the samples were written by loctaly-scan itself, each of its version.
TEST(JsonDocument, TheSamplesOfEachVersionHoldTheMembersItsDescriptionGives) {
  for (const std::string_view name :
       {"v1_examples.json", "v1_roots.json", "v1_by_directory.json", "v1_empty.json",
        "v2_examples.json", "v2_roots.json", "v2_by_copybook.json"}) {
    SCOPED_TRACE(name);
    const Json document = sample(name);
    const bool current = document.at("version") == kJsonVersion;
    EXPECT_LE(document.at("version"), kJsonVersion);
    const bool copybooks = document.at("by") == "copybook";
    std::vector<std::string> top;
    for (const DocumentMember& member : kDocumentMembers) {
      top.emplace_back(member.part == DocumentPart::Rows
                           ? rowsKey(copybooks ? GroupBy::Copybook : GroupBy::File)
                           : member.key);
    }
    expectDescribed(document, top, current);
    for (const Json& row : document.at(top[4])) {
      const std::uint8_t rowSet =
          row.value("kind", std::string()) == "directory" ? kDirectoryRows : kFileRows;
      expectDescribed(row,
                      copybooks ? describedKeys(kCopybookJsonOrder, kFileRows, false)
                                : describedKeys(kRowJsonOrder, rowSet, false),
                      current);
      for (const Json& copy : row.value("copies", Json::array())) {
        expectDescribed(copy, describedKeys(kCopyMembers), current);
      }
    }
    expectDescribed(document.at("totals"),
                    copybooks ? describedKeys(kCopybookJsonOrder, kTotalRows, true)
                              : describedKeys(kRowJsonOrder, kTotalRows, true),
                    current);
    for (const Json& error : document.at("errors")) {
      expectDescribed(error, describedKeys(kErrorMembers), current);
    }
  }
}

}  // namespace
}  // namespace loctaly::scan
