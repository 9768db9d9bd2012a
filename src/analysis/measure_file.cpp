#include "analysis/measure_file.hpp"

#include "analysis/copy_search.hpp"
#include "analysis/format_detection.hpp"
#include "analysis/layout_scan.hpp"
#include "analysis/line_scan.hpp"
#include "textio/byte_blocks.hpp"
#include "textio/free_line_reader.hpp"
#include "textio/read_buffer.hpp"
#include "textio/record_reader.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace loctaly::analysis {

namespace {

using line_scan::FixedLineSink;
using line_scan::FreeLineHead;
using line_scan::FreeLineSink;
using line_scan::Scan;
using line_scan::ScanRules;

/// The line searches of one measurement: the runs of simple fixed lines, and of plain free
/// lines, each in the form the processor runs best.
struct LineTakers {
  void (*fixed)(textio::TextRecordFile&, Scan&);
  void (*free)(textio::TextRecordFile&, Scan&);
};

template <ScanRules Rules>
void takeFixedBaseline(textio::TextRecordFile& source, Scan& scan) {
  using Sink = FixedLineSink<Rules, textio::BaselineMarks>;
  textio::takeSimpleLines<Sink, textio::BaselineMarks>(source, Sink{scan});
}

// Only the runs of simple lines are compiled for AVX2, the line scan inlined into them: the
// records around them go through readRecord, compiled for every processor of the build, and
// are cheaper to reach from code of the same kind.
template <ScanRules Rules>
LOCTALY_COMPILED_FOR_AVX2 void takeFixedAvx2(textio::TextRecordFile& source, Scan& scan) {
  using Sink = FixedLineSink<Rules, textio::Avx2Marks>;
  textio::takeSimpleLines<Sink, textio::Avx2Marks>(source, Sink{scan});
}

template <ScanRules Rules>
void takeFreeBaseline(textio::TextRecordFile& source, Scan& scan) {
  using Sink = FreeLineSink<Rules, textio::BaselineMarks>;
  textio::takePlainFreeLines<Sink, textio::BaselineMarks>(source, Sink{scan});
}

template <ScanRules Rules>
LOCTALY_COMPILED_FOR_AVX2 void takeFreeAvx2(textio::TextRecordFile& source, Scan& scan) {
  using Sink = FreeLineSink<Rules, textio::Avx2Marks>;
  textio::takePlainFreeLines<Sink, textio::Avx2Marks>(source, Sink{scan});
}

template <ScanRules Rules>
LineTakers lineTakersFor(LineSearch search) {
  if constexpr (Rules.layouts) {
    if (search == LineSearch::Avx2) {
      return {takeFixedAvx2<Rules>, takeFreeAvx2<Rules>};
    }
    return {takeFixedBaseline<Rules>, takeFreeBaseline<Rules>};
  } else {
    // Fixed throughout: no free line ever comes.
    if (search == LineSearch::Avx2) {
      return {takeFixedAvx2<Rules>, nullptr};
    }
    return {takeFixedBaseline<Rules>, nullptr};
  }
}

/// The layout `source` begins in: `format`, or under Auto what its opening bytes show by
/// `detection`, which the read buffer holds from here on whatever its read size. Variable is
/// the fixed layout unless `variable`.
SourceFormat startingLayout(textio::TextRecordFile& source, SourceFormat format,
                            DetectionRule detection, bool variable) {
  if (format == SourceFormat::Variable) {
    return variable ? SourceFormat::Variable : SourceFormat::Fixed;
  }
  if (format != SourceFormat::Auto) {
    return format;
  }
  if (source.mode != textio::FileMode::Input || source.atEnd) {
    return SourceFormat::Fixed;
  }
  textio::ReadBuffer& in = source.readBuffer();
  static_cast<void>(in.ensure(kOpeningBytes));  // a shorter file, or a failed read, shows less
  const std::string_view opening(in.next(), std::min(in.available(), kOpeningBytes));
  return opensFree(opening, detection) ? SourceFormat::Free : SourceFormat::Fixed;
}

/// Whether a record read's status delivered a record.
bool delivered(textio::FileStatus status) {
  return status == textio::FileStatus::success() || status == textio::FileStatus::escapeAtEnd();
}

/// The records of the layouts that keep columns: what reads them and holds them for the scan.
struct RecordHolders {
  textio::PaddedRecord padded;
  textio::Record record;
  textio::PaddedWideRecord paddedWide;
  textio::WideRecord wide;
};

/// Reads every line of `source` in the layout in force, from the first record to the end of
/// the data or the first failed read, whose status it returns. Lines are cut as `lines` says.
template <ScanRules Rules>
textio::FileStatus readInLayouts(textio::TextRecordFile& source, Scan& scan,
                                 const LineTakers& takers, LineRule lines) {
  // Physical lines and the variable layout come only with the compiler's reading.
  const bool physical = Rules.compiler && lines == LineRule::Physical;
  RecordHolders held;
  FreeLineHead head(scan);
  for (;;) {
    switch (scan.layout.current) {
      case SourceFormat::Free: {
        takers.free(source, scan);
        if (scan.layout.current != SourceFormat::Free) {
          continue;
        }
        head.clear();
        const textio::FileStatus status = textio::readFreeLine(source, head);
        if (!delivered(status)) {
          return status;
        }
        static_cast<void>(head.scan<Rules>());
        continue;
      }
      case SourceFormat::Variable:
        if constexpr (Rules.compiler) {
          const textio::FileStatus status = textio::readWideLineRecord(source, held.wide);
          if (!delivered(status)) {
            return status;
          }
          static_cast<void>(
              line_scan::scanFixedLine<Rules, textio::BaselineMarks, line_scan::kVariableEnd>(
                  held.paddedWide.hold(held.wide), scan));
          continue;
        }
        break;  // never in force without the compiler's reading
      default:
        break;
    }
    // A record that begins with a tab or an escape is never simple: no line search for it.
    const char first = *source.readBuffer().next();
    if (first != '\t' && first != '\0') {
      takers.fixed(source, scan);
      if (scan.layout.current != SourceFormat::Fixed) {
        continue;
      }
    }
    const textio::FileStatus status = physical ? textio::readLineRecord(source, held.record)
                                               : textio::readRecord(source, held.record);
    if (!delivered(status)) {
      return status;
    }
    static_cast<void>(line_scan::scanFixedLine<Rules, textio::BaselineMarks>(
        held.padded.hold(held.record), scan));
  }
}

template <ScanRules Rules>
Measurement measureWith(textio::TextRecordFile& source, const MeasureRules& rules, CopySink* sink,
                        LineSearch search) {
  const LineTakers takers = lineTakersFor<Rules>(search);
  Scan scan;
  if (rules.procedureFromStart) {
    scan.tally.enterProcedureDivision();
  }
  std::optional<CopySearch> copies;
  if constexpr (Rules.copies) {
    copies.emplace(*sink, Rules.keywords, &scan.tally.inProcedureDivision);
    scan.copies = &*copies;
  }
  textio::FileStatus ending;
  if constexpr (Rules.layouts) {
    const bool variable = Rules.compiler && rules.lines == LineRule::Physical;
    scan.layout.directives = rules.directives;
    scan.layout.variable = variable;
    scan.compilerComments = Rules.compiler && rules.comments == CommentRule::Compiler;
    scan.tally.everyUnit = Rules.compiler && rules.units == UnitRule::EveryUnit;
    scan.layout.current = startingLayout(source, rules.format, rules.detection, variable);
    ending = readInLayouts<Rules>(source, scan, takers, rules.lines);
  } else {
    ending = textio::readEveryRecord(
        source, [&takers, &scan](textio::TextRecordFile& file) { takers.fixed(file, scan); },
        FixedLineSink<Rules, textio::BaselineMarks>{scan});
  }
  if constexpr (Rules.copies) {
    if (ending.isEndOfFile()) {
      copies->finish();
    }
  }
  Measurement m = scan.tally.measurement(ending, source.readBuffer().readError());
  if constexpr (Rules.layouts) {
    m.format = scan.layout.found(scan.tally.validLines);
    m.variableCodeLines = scan.layout.variableCode;
  }
  return m;
}

template <KeywordCase Keywords, ProgramNameRule Names, bool Layouts, bool Compiler>
Measurement measureByCopies(textio::TextRecordFile& source, const MeasureRules& rules,
                            CopySink* sink, LineSearch search) {
  if (sink != nullptr) {
    return measureWith<ScanRules{Keywords, Names, Layouts, true, Compiler}>(source, rules, sink,
                                                                            search);
  }
  return measureWith<ScanRules{Keywords, Names, Layouts, false, Compiler}>(source, rules, sink,
                                                                           search);
}

/// Whether `rules` read any line as compilers do, beyond loctaly's records.
constexpr bool readsAsCompilers(const MeasureRules& rules) {
  return rules.lines != LineRule::Records || rules.comments != CommentRule::Star ||
         rules.units != UnitRule::ProgramId;
}

template <KeywordCase Keywords, ProgramNameRule Names>
Measurement measureByLayouts(textio::TextRecordFile& source, const MeasureRules& rules,
                             CopySink* sink, LineSearch search) {
  if (readsAsCompilers(rules)) {
    return measureByCopies<Keywords, Names, true, true>(source, rules, sink, search);
  }
  if (rules.format != SourceFormat::Fixed || rules.directives) {
    return measureByCopies<Keywords, Names, true, false>(source, rules, sink, search);
  }
  return measureByCopies<Keywords, Names, false, false>(source, rules, sink, search);
}

template <KeywordCase Keywords>
Measurement measureByNames(textio::TextRecordFile& source, const MeasureRules& rules,
                           CopySink* sink, LineSearch search) {
  switch (rules.names) {
    case ProgramNameRule::Word4:
      break;
    case ProgramNameRule::Declared:
      return measureByLayouts<Keywords, ProgramNameRule::Declared>(source, rules, sink, search);
  }
  return measureByLayouts<Keywords, ProgramNameRule::Word4>(source, rules, sink, search);
}

/// The measurement by `rules`, through `search`, a search this processor runs.
Measurement measureBy(textio::TextRecordFile& source, const MeasureRules& rules, CopySink* sink,
                      LineSearch search) {
  switch (rules.keywords) {
    case KeywordCase::UpperOnly:
      break;
    case KeywordCase::AnyCase:
      return measureByNames<KeywordCase::AnyCase>(source, rules, sink, search);
  }
  return measureByNames<KeywordCase::UpperOnly>(source, rules, sink, search);
}

}  // namespace

Measurement measureFile(textio::TextRecordFile& source, const MeasureRules& rules,
                        CopySink* copies) {
  // Best always resolves to a search that runs here.
  return measureBy(source, rules, copies, *runnableLineSearch(LineSearch::Best));
}

std::optional<Measurement> measureFileWith(LineSearch search, textio::TextRecordFile& source,
                                           const MeasureRules& rules, CopySink* copies) {
  const std::optional<LineSearch> runnable = runnableLineSearch(search);
  if (!runnable) {
    return std::nullopt;
  }
  return measureBy(source, rules, copies, *runnable);
}

}  // namespace loctaly::analysis
