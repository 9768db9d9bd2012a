// The rows a sort holds back: packed and read back whole, every field and every figure word,
// and given back by descending key with ties in the order held, from memory and from the
// temporary file alike; a file that cannot be made, written or read loses the rows, saying so.
#include "scan/rows/held_rows.hpp"

#include "support/faulty_output_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

using testing::FaultyOutputSystem;
using testing::OutputCall;

using FigureWords = std::array<std::uint64_t, sizeof(Figures) / sizeof(std::uint64_t)>;

void expectSameRow(const Row& got, const Row& want) {
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.path, want.path);
  EXPECT_EQ(got.root, want.root);
  EXPECT_EQ(got.programId, want.programId);
  EXPECT_EQ(std::bit_cast<FigureWords>(got.figures), std::bit_cast<FigureWords>(want.figures));
  EXPECT_EQ(got.format, want.format);
  EXPECT_EQ(got.copies, want.copies);
  EXPECT_EQ(got.duplicateOf, want.duplicateOf);
  EXPECT_EQ(got.encoding, want.encoding);
  EXPECT_EQ(got.variable, want.variable);
}

// A row with every field far from its default: each figure word its own value, the largest
// ones included, a long path and list, bytes of every value in its texts.
Row unusualRow() {
  Row row;
  row.kind = RowKind::Directory;
  for (std::size_t at = 0; at < 256; ++at) {
    row.path.push_back(static_cast<char>(at));
  }
  row.path += std::string(70000, 'p');
  row.root = std::string("r\0t", 3);
  row.programId = "\xFF\x80";
  FigureWords words{};
  for (std::size_t at = 0; at < words.size(); ++at) {
    words[at] = at % 3 == 0 ? ~std::uint64_t{0} - at : (std::uint64_t{1} << (at % 64)) + at;
  }
  row.figures = std::bit_cast<Figures>(words);
  row.format = analysis::FoundFormat::Mixed;
  for (std::uint64_t at = 0; at < 300; ++at) {
    row.copies.push_back(
        CopyReference{"NAME" + std::to_string(at), at % 2 == 0 ? "" : "LIB", at * 1000003});
  }
  row.duplicateOf = "first";
  row.encoding = "IBM1047";
  row.variable = true;
  return row;
}

TEST(PackRow, EveryFieldComesBackAndAnythingElseIsRefused) {
  std::vector<Row> rows = sampleRows();
  rows.push_back(unusualRow());
  rows.push_back(Row{});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.substr(0, 20));
    std::string packed;
    packRow(row, packed);
    Row back;
    ASSERT_TRUE(unpackRow(packed, back));
    expectSameRow(back, row);
    // A row cut anywhere, or with a byte after it, is no row.
    for (std::size_t cut = 0; cut < std::min<std::size_t>(packed.size(), 400); ++cut) {
      EXPECT_FALSE(unpackRow(std::string_view(packed).substr(0, cut), back)) << cut;
    }
    EXPECT_FALSE(unpackRow(packed + '\0', back));
  }
}

TEST(HeldRows, GivesRowsByDescendingKeyTiesInTheOrderHeld) {
  // Enough rows, one of them longer than a read asks for, that the file is written in many
  // pieces and rows are read back across them.
  std::mt19937 random(7);
  std::vector<Row> rows;
  std::vector<std::uint64_t> keys;
  for (int at = 0; at < 3000; ++at) {
    Row row = sampleRows()[static_cast<std::size_t>(at) % 3];
    row.path = "f" + std::to_string(at);
    rows.push_back(row);
    keys.push_back(std::uniform_int_distribution<std::uint64_t>(0, 20)(random));
  }
  rows[1500] = unusualRow();
  std::vector<std::size_t> order(rows.size());
  for (std::size_t at = 0; at < order.size(); ++at) {
    order[at] = at;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
  for (const bool spilled : {false, true}) {
    SCOPED_TRACE(spilled ? "in a file" : "in memory");
    FaultyOutputSystem system;
    HeldRows held;
    if (spilled) {
      held.spillTo(system);
    }
    for (std::size_t at = 0; at < rows.size(); ++at) {
      ASSERT_TRUE(held.hold(rows[at], keys[at]));
    }
    EXPECT_EQ(system.calls(OutputCall::CreateUnnamedFile), spilled ? 1 : 0);
    std::size_t next = 0;
    EXPECT_TRUE(held.release([&](const Row& row) {
      expectSameRow(row, rows[order[next]]);
      ++next;
      return !::testing::Test::HasFailure();
    }));
    EXPECT_EQ(next, rows.size());
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(held.error(), 0);
  }
}

TEST(HeldRows, AFileThatFailsLosesTheRowsAndSaysWhy) {
  struct FaultRow {
    const char* name;
    testing::OutputFault fault;
  };
  const std::vector<FaultRow> rows = {
      {"no file can be made", {OutputCall::CreateUnnamedFile, EMFILE}},
      {"the disk fills", {OutputCall::Write, ENOSPC, 1, 0, std::size_t{100000}}},
      {"a read back fails", {OutputCall::ReadAt, EIO, 5}},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    FaultyOutputSystem system;
    system.plan(row.fault);
    HeldRows held;
    held.spillTo(system);
    bool heldAll = true;
    for (int at = 0; at < 2000 && heldAll; ++at) {
      heldAll = held.hold(sampleRows()[0], static_cast<std::uint64_t>(at));
    }
    int given = 0;
    EXPECT_FALSE(held.release([&](const Row&) {
      ++given;
      return true;
    }));
    EXPECT_LT(given, 2000);
    EXPECT_EQ(held.error(), row.fault.error);
    EXPECT_FALSE(held.directory().empty());
    EXPECT_FALSE(held.hold(sampleRows()[0], 0));
  }
}

}  // namespace
}  // namespace loctaly::scan
