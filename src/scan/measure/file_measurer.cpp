#include "scan/measure/file_measurer.hpp"

#include "scan/text/utf8.hpp"
#include "textio/encoding_recognition.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace loctaly::scan {

namespace {

// Keeps each copy statement in the row being built; the core's views die with the call.
class CopyCollector final : public analysis::CopySink {
 public:
  explicit CopyCollector(StepOutcome& outcome)
      : copies_(outcome.row.copies),
        unlisted_(outcome.unlistedCopies),
        leftOut_(outcome.copiesLeftOut),
        cut_(outcome.copyNameCut) {}
  void copied(const analysis::CopyStatement& statement) override {
    cut_ = cut_ || statement.cut;
    if (copies_.size() < kMostCopiesListed) {
      copies_.push_back(CopyReference{std::string(statement.name), std::string(statement.library),
                                      statement.line});
      return;
    }
    // Past the list every copybook still counts as used, but each is kept once, so that a file
    // repeating the same few statements holds no more than their names.
    ++leftOut_;
    std::string key = std::string(statement.name).append(1, '\0').append(statement.library);
    if (seen_.insert(std::move(key)).second) {
      unlisted_.push_back(CopyReference{std::string(statement.name),
                                        std::string(statement.library), statement.line});
    }
  }

 private:
  std::vector<CopyReference>& copies_;
  std::vector<CopyReference>& unlisted_;
  std::uint64_t& leftOut_;
  bool& cut_;
  std::unordered_set<std::string> seen_;
};

// Whether recogniseEncoding would find `opening` ASCII, for the common case only: too few 0x40
// bytes to be EBCDIC, and too few bytes below 0x20 to hold enough control bytes to be binary.
// Two plain counts, where the full rule weighs every byte in five tables; a source file passes
// them, and anything else is left to the full rule.
bool plainlyAscii(std::string_view opening) {
  std::size_t ebcdicSpaces = 0;
  std::size_t belowSpace = 0;
  for (const char c : opening) {
    const auto byte = static_cast<unsigned char>(c);
    ebcdicSpaces += byte == 0x40 ? 1U : 0U;
    belowSpace += byte < 0x20 ? 1U : 0U;
  }
  return ebcdicSpaces * 10 < opening.size() && belowSpace * 16 <= opening.size();
}

StepOutcome failed(const WalkItem& item, int error) {
  StepOutcome outcome;
  outcome.kind = StepOutcome::Kind::Failed;
  outcome.path = item.path;
  outcome.error = error;
  return outcome;
}

}  // namespace

Figures figuresOf(const analysis::Measurement& measurement, std::uint64_t bytes) {
  Figures figures;
  const bool program = measurement.programIdLines > 0 || measurement.procedureDivision;
  figures.files = 1;
  figures.programs = measurement.programIdLines;
  figures.copybooks = program ? 0 : 1;
  figures.lines = measurement.allLines;
  figures.code = measurement.validLines;
  figures.comment = measurement.commentLines;
  figures.blank = measurement.blankLines;
  figures.statements = measurement.statements;
  figures.procedureCode = measurement.procedureValidLines;
  figures.procedureComment = measurement.procedureCommentLines;
  figures.bytes = bytes;
  std::copy(measurement.verbCounts.begin(), measurement.verbCounts.end(), figures.verbs.begin());
  switch (measurement.format) {
    case analysis::FoundFormat::Fixed:
      figures.fixedFiles = 1;
      break;
    case analysis::FoundFormat::Free:
      figures.freeFiles = 1;
      break;
    case analysis::FoundFormat::Mixed:
      figures.mixedFiles = 1;
      break;
  }
  return figures;
}

FileMeasurer::FileMeasurer(platform::System& reads, platform::TreeSystem& tree,
                           analysis::MeasureRules rules, std::span<const std::string> roots,
                           std::vector<FileIdentity> neverMeasure, bool collectCopies,
                           bool digestContent, FileReading reading)
    : reads_(reads),
      tree_(tree),
      rules_(rules),
      collectCopies_(collectCopies),
      roots_(roots),
      neverMeasure_(std::move(neverMeasure)),
      file_(reads),
      digestContent_(digestContent),
      reading_(std::move(reading)) {
  if (reading_.page) {
    decoder_.emplace(*reading_.page, textio::RecordForm::Fixed, reading_.recordLength);
  }
  if (digestContent_) {
    file_.readBuffer().observeReads(&digester_);
  }
}

void FileMeasurer::useOwnTable(int sharedTable) {
  if (sharedTable >= 0 && tree_.leaveSharedTable().ok()) {
    ownTable_ = true;
    sharedTable_ = sharedTable;
  }
}

platform::Result FileMeasurer::directoryFor(const WalkItem& item) {
  const int fd = item.handle->fd();
  if (!ownTable_ || fd == platform::TreeSystem::kWorkingDirectory) {
    return platform::Result{fd, 0};
  }
  if (copiedFd_ >= 0 && sameOwner(copiedDirectory_, item.handle)) {
    return platform::Result{copiedFd_, 0};
  }
  if (copiedFd_ >= 0) {
    (void)tree_.closeDescriptor(copiedFd_);  // a directory opened for reading has nothing to lose
    copiedFd_ = -1;
  }
  const platform::Result copied = tree_.copySharedDescriptor(sharedTable_, fd);
  if (copied.ok()) {
    copiedFd_ = static_cast<int>(copied.value);
    copiedDirectory_ = item.handle;
  }
  return copied;
}

StepOutcome FileMeasurer::take(WalkItem& item) {
  switch (item.kind) {
    case WalkItemKind::Error:
      return failed(item, item.error);
    case WalkItemKind::DirectoryEnd: {
      StepOutcome outcome;
      outcome.kind = StepOutcome::Kind::DirectoryEnd;
      outcome.directory = std::move(item.directory);
      return outcome;
    }
    case WalkItemKind::File:
      break;
  }
  StepOutcome outcome = measure(item);
  if (ownTable_) {
    outcome.handle = std::move(item.handle);
  } else {
    // The directory descriptor goes as soon as the file is read, not when the row is written.
    item.handle.reset();
  }
  return outcome;
}

StepOutcome FileMeasurer::measure(WalkItem& item) {
  const platform::Result directory = directoryFor(item);
  if (!directory.ok()) {
    return failed(item, directory.error);
  }
  const platform::Result opened = item.openFileIn(static_cast<int>(directory.value));
  if (!opened.ok()) {
    return failed(item, opened.error);
  }
  const int fd = static_cast<int>(opened.value);
  platform::NodeInfo info;
  const platform::Result status = tree_.statOpen(fd, info);
  if (!status.ok()) {
    (void)tree_.closeDescriptor(fd);
    return failed(item, status.error);
  }
  const FileIdentity identity{info.device, info.inode};
  if (info.type != platform::NodeType::Regular ||
      std::find(neverMeasure_.begin(), neverMeasure_.end(), identity) != neverMeasure_.end()) {
    (void)tree_.closeDescriptor(fd);
    StepOutcome skipped;
    skipped.directory = std::move(item.directory);
    return skipped;
  }
  if (!textio::openInputDescriptor(file_, fd).isSuccess()) {
    return failed(item, 0);  // the descriptor is closed already
  }
  StepOutcome outcome;
  CopyCollector copies(outcome);
  if (digestContent_) {
    digester_.hash.restart();
  }
  textio::ReadBuffer& buffer = file_.readBuffer();
  // The opening looked at is the one the first reads bring in anyway.
  (void)buffer.ensure(textio::kEncodingSampleBytes);  // a shorter file shows less
  const std::string_view opening(buffer.next(),
                                 std::min(buffer.available(), textio::kEncodingSampleBytes));
  const textio::RecognisedEncoding recognised = plainlyAscii(opening)
                                                    ? textio::RecognisedEncoding{}
                                                    : textio::recogniseEncoding(opening);
  const bool ebcdic = recognised.encoding == textio::SourceEncoding::Ebcdic;
  const bool text = recognised.encoding == textio::SourceEncoding::Ascii || (ebcdic && decoder_);
  if (ebcdic && decoder_) {
    decoder_->setRecords(recognised.records, reading_.recordLength);
    buffer.decodeReads(*decoder_);
  }
  const analysis::Measurement measurement =
      text ? analysis::measureFile(file_, rules_, collectCopies_ ? &copies : nullptr)
           : analysis::Measurement{};
  const bool whole = measurement.readToEnd() && !buffer.failed() &&
                     (!digestContent_ || buffer.skipToEnd());
  const int readError = buffer.readError();
  // With a digest, what was read, as wc -c counts it, also where the file changed size since
  // its status; without, reading stopped at a 0x1A, and the size is the status's.
  const std::uint64_t bytes =
      digestContent_ ? buffer.bytesRead()
                     : static_cast<std::uint64_t>(std::max<std::int64_t>(info.size, 0));
  (void)textio::closeFile(file_);
  if (!whole) {
    return failed(item, readError);
  }
  outcome.kind = StepOutcome::Kind::Measured;
  if (digestContent_) {
    outcome.content = ContentKey{bytes, digester_.hash.digest()};
  }
  outcome.row.figures = figuresOf(measurement, bytes);
  outcome.row.kind = outcome.row.figures.copybooks != 0 ? RowKind::Copybook : RowKind::Program;
  outcome.row.path = std::move(item.path);
  outcome.row.root = item.root < roots_.size() ? roots_[item.root] : std::string(".");
  outcome.row.programId = std::string(measurement.programName.view());
  outcome.programIdCut = measurement.programName.cut();
  outcome.row.format = measurement.format;
  outcome.row.variable = measurement.variableCodeLines > 0;
  if (!text) {
    outcome.row.encoding = kBinaryEncoding;
    outcome.row.figures.fixedFiles = 0;
    outcome.looksEbcdic = ebcdic;
  } else if (ebcdic) {
    outcome.row.encoding = reading_.pageName;
    // Decoded names are ISO-8859-1; rows hold UTF-8 wherever the file allows it.
    outcome.row.programId = utf8OfLatin1(outcome.row.programId);
    for (CopyReference& copy : outcome.row.copies) {
      copy.name = utf8OfLatin1(copy.name);
      copy.library = utf8OfLatin1(copy.library);
    }
  } else {
    outcome.row.encoding = kAsciiEncoding;
  }
  outcome.directory = std::move(item.directory);
  outcome.sequence = item.sequence;
  if (contents_ != nullptr && digestContent_ && bytes > 0) {
    compareEarly(outcome);
  }
  return outcome;
}

void FileMeasurer::compareEarly(StepOutcome& outcome) {
  std::string earlier = contents_->earlierOf(outcome.content, outcome.sequence, outcome.row.path);
  if (earlier.empty()) {
    return;
  }
  if (!comparer_) {
    comparer_.emplace(tree_, reads_);
  }
  // A file that cannot be read now counts as different, as it would where rows are told.
  outcome.compared.same =
      comparer_->compare(earlier, outcome.row.path, outcome.content.size) == ByteComparison::Same;
  outcome.compared.with = std::move(earlier);
}

}  // namespace loctaly::scan
