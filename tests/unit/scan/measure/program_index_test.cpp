#include "scan/measure/program_index.hpp"

#include "platform/posix_system.hpp"
#include "platform/posix_thread_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "scan/cli/scan_run.hpp"
#include "scan/inventory/inventory_reader.hpp"
#include "support/faulty_output_system.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "unit/scan/scan_runs.hpp"

namespace loctaly::scan {
namespace {

// A fixed-format program `name` whose procedure code is `code`, one line each.
std::string programText(std::string_view name, const std::vector<std::string>& code) {
  std::string text = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. " + std::string(name) +
                     ".\n       PROCEDURE DIVISION.\n";
  for (const std::string& line : code) {
    text += "           " + line + "\n";
  }
  return text;
}

struct IndexedFile {
  std::string path;
  std::string text;
};

ProgramIndex indexOf(const std::vector<IndexedFile>& files,
                     std::vector<std::string> extraSystem = {}) {
  ProgramIndex index(std::move(extraSystem), true);
  SourceInventory inventory;
  for (const IndexedFile& file : files) {
    takeInventory(file.text, inventory);
    index.add(file.path, inventory);
  }
  index.resolve();
  return index;
}

// How each call of the tree below stands, in walk order: the rules of resolution side by side.
TEST(ProgramIndex, ResolvesByFirstUnitOrEntryIgnoringCaseFirstFileWinning) {
  const std::string nested =
      "       PROGRAM-ID. OUTER.\n       PROCEDURE DIVISION.\n           CALL 'INNER'.\n"
      "       PROGRAM-ID. INNER.\n       PROCEDURE DIVISION.\n           GOBACK.\n"
      "       END PROGRAM INNER.\n       END PROGRAM OUTER.\n";
  const ProgramIndex index = indexOf(
      {
          {"a.cbl", programText("A", {"CALL 'b'", "CALL 'ALIAS'", "CALL 'A'", "CALL 'DUP'",
                                      "CALL 'CBL_TOUPPER'", "CALL 'ACMEUTIL'", "CALL 'GONE'",
                                      "CALL WS-NAME"})},
          {"b.cbl", programText("B", {"ENTRY 'ALIAS'", "GOBACK"})},
          {"dup1.cbl", programText("DUP", {"GOBACK"})},
          {"dup2.cbl", programText("DUP", {"CALL 'A'"})},
          {"nested.cbl", nested},
          // A copybook of data gives no row; one of procedure code does.
          {"rec.cpy", "       01  REC PIC X.\n"},
          {"proc.cpy", "           CALL 'B'.\n"},
      },
      {"acme*"});
  struct Expected {
    std::string_view target;
    CallStatus status;
    std::string_view resolvedPath;
  };
  const std::vector<Expected> expected = {
      {"b", CallStatus::Resolved, "b.cbl"},
      {"ALIAS", CallStatus::Resolved, "b.cbl"},
      {"A", CallStatus::Resolved, "a.cbl"},
      {"DUP", CallStatus::Resolved, "dup1.cbl"},
      {"CBL_TOUPPER", CallStatus::System, ""},
      {"ACMEUTIL", CallStatus::System, ""},
      {"GONE", CallStatus::Missing, ""},
      {"", CallStatus::Dynamic, ""},
      {"A", CallStatus::Resolved, "a.cbl"},
      // A nested unit is no file's first: only its own file could call it by that name.
      {"INNER", CallStatus::Missing, ""},
      {"B", CallStatus::Resolved, "b.cbl"},
  };
  ASSERT_EQ(index.callCount(), expected.size());
  for (std::size_t at = 0; at < expected.size(); ++at) {
    SCOPED_TRACE(at);
    const CallRow row = index.call(at);
    EXPECT_EQ(row.target, expected[at].target);
    EXPECT_EQ(row.status, expected[at].status);
    EXPECT_EQ(row.resolvedPath, expected[at].resolvedPath);
  }
  // A, B, DUP, DUP, OUTER, INNER and the copybook of procedure code.
  ASSERT_EQ(index.programCount(), 7U);
  const ProgramRow a = index.program(0);
  // Its call to itself makes it no caller of its own; dup2's call does.
  EXPECT_EQ(a.calledBy, (std::vector<std::string>{"DUP"}));
  EXPECT_FALSE(a.entry);
  EXPECT_EQ(a.figures.fanOut, 7U);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"b", "ALIAS", "A", "DUP", "CBL_TOUPPER", "ACMEUTIL",
                                               "GONE"}));
  // Called by A twice over (by its name and its ENTRY), and by the copybook, known by its path.
  const ProgramRow b = index.program(1);
  EXPECT_EQ(b.calledBy, (std::vector<std::string>{"A", "proc.cpy"}));
  EXPECT_EQ(b.figures.fanIn, 2U);
  EXPECT_TRUE(index.program(3).entry);  // the second DUP: nothing resolves to it
  const ProgramFigures totals = index.totals();
  EXPECT_EQ(totals.programs, 7U);
  EXPECT_EQ(totals.callSites, 11U);
  EXPECT_EQ(totals.resolved + totals.system + totals.missing + totals.dynamic, 11U);
  EXPECT_EQ(totals.uncalled, 4U);  // the second DUP, OUTER, INNER and the copybook
}

using CallKey = std::tuple<std::string, std::string, std::uint64_t, std::string, std::string>;

// The fields of one CSV record of --by=call: path, unit, line, kind, target (no field of the
// generated tree needs quotes).
CallKey callKeyOf(std::string_view record) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma = record.find(','); fields.size() < 5;
       start = comma + 1, comma = record.find(',', start)) {
    fields.emplace_back(record.substr(start, comma - start));
  }
  return {fields[0], fields[1], std::stoull(fields[2]), fields[3], fields[4]};
}

// The call rows of a tree are its files' own calls, each file's read alone, whatever the number
// of workers: a generated tree of programs calling each other statically, dynamically, by CICS
// and by names nothing has.
TEST(ProgramIndex, CallRowsAreTheUnionOfEachFilesOwnCallsForEveryJobCount) {
  testing::TempDir tree;
  std::mt19937 random(27);
  std::set<CallKey> own;
  const std::vector<std::string> forms = {"CALL 'P{}'", "CALL WS-NAME",
                                          "EXEC CICS LINK PROGRAM('P{}') END-EXEC", "CANCEL 'P{}'",
                                          "CALL 'X{}'"};
  for (int file = 0; file < 40; ++file) {
    const std::string name = "P" + std::to_string(file);
    std::vector<std::string> code;
    const int calls = static_cast<int>(random() % 6);
    for (int call = 0; call < calls; ++call) {
      std::string line = forms[random() % forms.size()];
      if (const std::size_t at = line.find("{}"); at != std::string::npos) {
        line.replace(at, 2, std::to_string(random() % 50));
      }
      code.push_back(line);
    }
    code.emplace_back("GOBACK.");
    const std::string path = (file % 2 == 0 ? "batch/" : "cics/") + name + ".cbl";
    std::filesystem::create_directories(tree.path() / (file % 2 == 0 ? "batch" : "cics"));
    const std::string text = programText(name, code);
    tree.write(path, text);
    SourceInventory inventory;
    takeInventory(text, inventory);
    for (const CompilationUnit& unit : inventory.units) {
      for (const CallSite& site : inventory.callsOf(unit)) {
        own.emplace(tree.path().string() + "/" + path, std::string(inventory.text(unit.name)),
                    site.line, std::string(callKindName(site.kind)),
                    std::string(inventory.text(site.target)));
      }
    }
  }
  ASSERT_GT(own.size(), 40U);
  std::string first;
  for (const std::string_view jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    testing::Scan scan;
    const testing::RunResult result =
        scan.run({"--by=call", "-f", "csv", "-j", std::string(jobs), tree.path().string()});
    EXPECT_EQ(result.end.status, 0);
    std::set<CallKey> rows;
    std::size_t records = 0;
    std::string_view out = result.out;
    out.remove_prefix(out.find('\n') + 1);           // the header
    while (!out.empty() && !out.starts_with(",")) {  // the totals row has no path
      const std::size_t end = out.find('\n');
      rows.insert(callKeyOf(out.substr(0, end)));
      ++records;
      out.remove_prefix(end + 1);
    }
    EXPECT_EQ(records, own.size());
    EXPECT_EQ(rows, own);
    if (first.empty()) {
      first = result.out;
    } else {
      EXPECT_EQ(result.out, first);
    }
  }
}

}  // namespace
}  // namespace loctaly::scan
