/*
 * Lays out the fixed texts shown at the start of a run and for a help request, and hands them to
 * the console line by line. The banner lines are built in 79-column fields by start column, while
 * the help texts go out as they stand around a rule of dashes.
 */
#include "run/banner.hpp"

#include "textio/fixed_text.hpp"

#include <string_view>

namespace loctaly::run {

namespace {

using namespace std::string_view_literals;

// Console texts below are byte-exact output: their spelling, spacing and columns are fixed.
constexpr std::string_view kTitle = " LOCTALY (ver1.01a)";
constexpr std::string_view kRights = "Copyright (C) 2026 loctaly authors";
constexpr std::string_view kMailContact = "Mail to : loctaly-dev@example.org";
constexpr std::string_view kWebContact = "Web page: https://www.example.org/loctaly.html";

constexpr std::string_view kHelp1 = "Command format : LOCTALY Target-file-name-group [/D]";
constexpr std::string_view kHelp3 =
    "          Target-file-name-group : COBOL Program Source File(s)";
constexpr std::string_view kHelp4 = "          /D                     : add Detail information";
constexpr std::string_view kHelp5 =
    "          Output file name is  Target-file-name-group + '.LTY'";
constexpr std::string_view kHelp6 = "            Example.1  C:\\SRC\\AA*.*   ==>   C:\\SRC\\AA.LTY";
constexpr std::string_view kHelp7 =
    "                   .2  C:\\SRC\\*.*     ==>   C:\\SRC\\yymmdd.LTY";

// The sizes go with the start columns in showBanner: 46 + 34 - 1 and 34 + 46 - 1 both end at
// column 79, the last of the field, and 45 + 33 - 1 ends at 77.
static_assert(kRights.size() == 34 && kMailContact.size() == 33 && kWebContact.size() == 46);
static_assert(kHelp3.find(':') + 1 == 34 && kHelp4.find(':') + 1 == 34);
static_assert(kHelp6.find(".1") + 1 == 20 && kHelp7.find(".2") + 1 == 20);

using BannerLine = textio::FixedText<79>;

}  // namespace

void showBanner(runtime::Console& console) {
  BannerLine first;
  first.put(1, kTitle);
  first.put(46, kRights);
  BannerLine second;
  second.put(45, kMailContact);
  BannerLine third;
  third.put(34, kWebContact);
  console.displayLine(first.view());
  console.displayLine(second.view());
  console.displayLine(third.view());
}

void showHelp(runtime::Console& console) {
  BannerLine rule;
  rule.fill('-');
  // Index 78 is column 79; displayLine drops this trailing space, so 78 dashes are shown.
  rule[78] = ' ';
  console.displayLine(kHelp1);
  console.displayLine(rule.view());
  console.displayLine(kHelp3);
  console.displayLine(kHelp4);
  console.displayLine(kHelp5);
  console.displayLine(kHelp6);
  console.displayLine(kHelp7);
}

}  // namespace loctaly::run
