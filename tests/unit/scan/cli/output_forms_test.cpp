/*
 * Checks the list of output forms against the code that has to agree with it: the option parser,
 * the help text, the planning of rows and the writers. Names from the list go through the parser
 * and must come back as the same form. A table then fixes, for pairs of form and grouping, whether
 * the parser takes the pair, which extra work it asks for and which rows it plans. The last test
 * builds a writer for the pairs that are taken and compares the parts it offers with that same
 * plan.
 */
#include "scan/cli/output_forms.hpp"

#include "scan/cli/options.hpp"
#include "scan/rows/row_plan.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace loctaly::scan {
namespace {

// The result holds either ScanOptions or an OptionError, so callers check which one it is before
// std::get, which throws on the wrong alternative.
ParsedOptions parse(const std::vector<std::string_view>& arguments) {
  return parseScanOptions(arguments, 1);
}

TEST(OutputForms, EachNameIsOneFormAndParsesBackToIt) {
  std::set<std::string_view> names;
  for (const OutputForm& form : outputForms()) {
    SCOPED_TRACE(form.name);
    // The insertion reports false when an earlier form already used the name.
    EXPECT_TRUE(names.insert(form.name).second);
    // Addresses are compared, not contents: the lookup must return the very element of the list,
    // so a copy would fail here.
    EXPECT_EQ(&outputFormOf(form.format), &form);
    // Owns the joined text, since the argument lists below hold only views of it.
    const std::string option = "--format=" + std::string(form.name);
    // A form limited to programs would refuse --by=file, so each form is paired with a grouping it
    // takes and only its name is under test.
    const std::string_view by = form.byProgramOnly.empty() ? "--by=file" : "--by=program";
    // Both spellings are tried: for csv, the single argument --format=csv and then the pair -f
    // csv.
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{option, by}, {"-f", form.name, by}}) {
      const ParsedOptions parsed = parse(arguments);
      ASSERT_TRUE(std::holds_alternative<ScanOptions>(parsed));
      EXPECT_EQ(std::get<ScanOptions>(parsed).format, form.format);
    }
  }
  // The form listed first must also be the one that default options carry.
  EXPECT_EQ(outputForms().front().format, ScanOptions{}.format);
}

TEST(OutputForms, HelpListsThemUnderFormatAsItAlwaysHas) {
  const std::string_view help = helpText();
  const std::string_view paragraph =
      "Output:\n"
      "  -f, --format=FORMAT   table (the default), csv, json, markdown, html (one page\n"
      "                          with charts, for a browser) or dot (the call graph of\n"
      "                          --by=program, for Graphviz)\n"
      "      --by=ROW ";
  // The paragraph is searched for as one piece, so a changed space, line break or order of forms
  // fails, as does another option placed between --format and --by.
  EXPECT_NE(help.find(paragraph), std::string_view::npos);
}

struct NeedsCase {
  Format format;
  GroupBy by;
  // The line that refuses the pair, or empty when it is taken.
  std::string_view refusal;
  bool copies;
  bool duplicates;
  RowPlan plan;
};

// The values are given by position, so reordering the members of RowPlan would change what these
// constants mean. Those with four values leave programs and calls at their defaults.
constexpr RowPlan kFiles{true, false, false, true};
constexpr RowPlan kDirectories{false, true, false, true};
constexpr RowPlan kTotals{false, false, false, true};
constexpr RowPlan kCopybooks{false, false, true, true};
constexpr RowPlan kEveryRow{true, true, true, false};
constexpr RowPlan kPrograms{false, false, false, true, true, false};
constexpr RowPlan kCalls{false, false, false, true, false, true};

// Without --copies or --unique: what each form asks for by itself.
TEST(OutputForms, NeedsAreThoseOfEachFormAndGrouping) {
  // Only the tail of the message: the program name and the --by option are put in front of it when
  // it is compared.
  constexpr std::string_view kHtmlTakesFiles =
      " is not taken with --format=html, whose page shows files, directories and copybooks "
      "together";
  constexpr std::string_view kDotTakesPrograms =
      " is not taken with --format=dot, which draws the call graph of --by=program";
  const std::vector<NeedsCase> cases = {
      {Format::Table, GroupBy::File, "", false, false, kFiles},
      {Format::Table, GroupBy::Directory, "", false, false, kDirectories},
      {Format::Table, GroupBy::Total, "", false, false, kTotals},
      {Format::Table, GroupBy::Copybook, "", true, false, kCopybooks},
      {Format::Csv, GroupBy::File, "", false, true, kFiles},
      {Format::Csv, GroupBy::Directory, "", false, true, kDirectories},
      {Format::Csv, GroupBy::Total, "", false, true, kTotals},
      {Format::Csv, GroupBy::Copybook, "", true, false, kCopybooks},
      {Format::Json, GroupBy::File, "", true, true, kFiles},
      {Format::Json, GroupBy::Directory, "", false, true, kDirectories},
      {Format::Json, GroupBy::Total, "", false, true, kTotals},
      {Format::Json, GroupBy::Copybook, "", true, false, kCopybooks},
      {Format::Markdown, GroupBy::File, "", false, true, kFiles},
      {Format::Markdown, GroupBy::Directory, "", false, true, kDirectories},
      {Format::Markdown, GroupBy::Total, "", false, true, kTotals},
      {Format::Markdown, GroupBy::Copybook, "", true, false, kCopybooks},
      {Format::Html, GroupBy::File, "", true, true, kEveryRow},
      {Format::Html, GroupBy::Directory, kHtmlTakesFiles, true, true, kEveryRow},
      {Format::Html, GroupBy::Total, kHtmlTakesFiles, true, true, kEveryRow},
      {Format::Html, GroupBy::Copybook, kHtmlTakesFiles, true, false, kEveryRow},
      // The inventory's rows need neither copybooks nor duplicates, in any form.
      {Format::Table, GroupBy::Program, "", false, false, kPrograms},
      {Format::Table, GroupBy::Call, "", false, false, kCalls},
      {Format::Csv, GroupBy::Program, "", false, false, kPrograms},
      {Format::Csv, GroupBy::Call, "", false, false, kCalls},
      {Format::Json, GroupBy::Program, "", false, false, kPrograms},
      {Format::Json, GroupBy::Call, "", false, false, kCalls},
      {Format::Markdown, GroupBy::Program, "", false, false, kPrograms},
      {Format::Markdown, GroupBy::Call, "", false, false, kCalls},
      {Format::Html, GroupBy::Program, kHtmlTakesFiles, false, false, kEveryRow},
      {Format::Html, GroupBy::Call, kHtmlTakesFiles, false, false, kEveryRow},
      {Format::Dot, GroupBy::File, kDotTakesPrograms, false, false, kFiles},
      {Format::Dot, GroupBy::Directory, kDotTakesPrograms, false, false, kDirectories},
      {Format::Dot, GroupBy::Total, kDotTakesPrograms, false, false, kTotals},
      {Format::Dot, GroupBy::Copybook, kDotTakesPrograms, true, false, kCopybooks},
      {Format::Dot, GroupBy::Program, "", false, false, kPrograms},
      {Format::Dot, GroupBy::Call, kDotTakesPrograms, false, false, kCalls},
  };
  // Six groupings for each form, so the six forms here need 36 rows. A form added to the list
  // without its rows stops the test, but a new grouping would need this factor raised by hand.
  ASSERT_EQ(cases.size(), outputForms().size() * 6);
  for (const NeedsCase& row : cases) {
    const OutputForm& form = outputFormOf(row.format);
    const std::string by = "--by=" + std::string(groupByName(row.by));
    SCOPED_TRACE(std::string(form.name) + " " + by);
    const ParsedOptions parsed = parse({"-f", form.name, by});
    if (row.refusal.empty()) {
      ASSERT_TRUE(std::holds_alternative<ScanOptions>(parsed));
    } else {
      ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
      EXPECT_EQ(std::get<OptionError>(parsed).message,
                "loctaly-scan: " + by + std::string(row.refusal));
    }
    // The needs are asked of a refused pair too, as they always could be.
    ScanOptions options;
    // Filled in directly because a refused pair yields an error and no options to read. The other
    // fields keep their defaults.
    options.format = row.format;
    options.grouping = row.by;
    EXPECT_EQ(copiesNeeded(options), row.copies);
    EXPECT_EQ(duplicatesNeeded(options), row.duplicates);
    // The plan depends on both arguments: html gives kEveryRow under all six groupings, while
    // table gives a different plan for each.
    const RowPlan plan = rowPlanOf(row.by, form.needs);
    // The flags are compared one at a time, so a failure names the one that differs.
    EXPECT_EQ(plan.files, row.plan.files);
    EXPECT_EQ(plan.directories, row.plan.directories);
    EXPECT_EQ(plan.copybooks, row.plan.copybooks);
    EXPECT_EQ(plan.sorted, row.plan.sorted);
    EXPECT_EQ(plan.programs, row.plan.programs);
    EXPECT_EQ(plan.calls, row.plan.calls);
  }
}

// A run hands the writer the parts of the row protocol its plan uses, so every form's writer
// must take them; the html page takes copybook rows beside its files but never ends with them.
TEST(OutputForms, EachWriterTakesWhatItsPlansGive) {
  for (const OutputForm& form : outputForms()) {
    for (const GroupBy by : {GroupBy::File, GroupBy::Directory, GroupBy::Total, GroupBy::Copybook,
                             GroupBy::Program, GroupBy::Call}) {
      // Leaves out the pairs that the form's limits rule out. An empty limit rules out nothing, so
      // such a form goes through all six groupings.
      if ((!form.byFileOnly.empty() && by != GroupBy::File) ||
          (!form.byProgramOnly.empty() && by != GroupBy::Program)) {
        continue;
      }
      SCOPED_TRACE(std::string(form.name) + " " + std::string(groupByName(by)));
      OutputOptions options;
      options.by = by;
      // Declared before the writer, so it is destroyed after it.
      StringSink sink;
      const MeasurementWriter writer = form.measurementWriter(options, sink);
      const RowPlan plan = rowPlanOf(by, form.needs);
      // A plan has one kind of ending, tested in this order; what is neither inventory nor
      // copybooks ends with files, which covers the directory and total groupings too.
      if (plan.endsWithInventory()) {
        EXPECT_NE(writer.output().inventory, nullptr);
      } else if (plan.endsWithCopybooks()) {
        EXPECT_NE(writer.output().copybooks, nullptr);
      } else {
        EXPECT_NE(writer.output().files, nullptr);
      }
      // Asked apart from the ending, because html by file plans copybook rows and still ends with
      // files, so its writer must offer both parts.
      if (plan.copybooks) {
        EXPECT_NE(writer.output().copybookRows, nullptr);
      }
    }
  }
  StringSink sink;
  // The other half of the html rule: the page has no part for ending with copybooks, even though
  // its plan includes their rows.
  const MeasurementWriter page = outputFormOf(Format::Html).measurementWriter({}, sink);
  EXPECT_EQ(page.output().copybooks, nullptr);
}

}  // namespace
}  // namespace loctaly::scan
