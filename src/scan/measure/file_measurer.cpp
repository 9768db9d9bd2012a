#include "scan/measure/file_measurer.hpp"

#include "analysis/format_detection.hpp"
#include "scan/text/utf8.hpp"
#include "textio/encoding_recognition.hpp"

#include <algorithm>
#include <cerrno>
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
                                      statement.line, statement.procedure});
      return;
    }
    // Past the list every copybook still counts as used, but each is kept once, so that a file
    // repeating the same few statements holds no more than their names.
    ++leftOut_;
    std::string key = std::string(statement.name)
                          .append(1, '\0')
                          .append(statement.library)
                          .append(1, statement.procedure ? 'P' : 'D');
    if (seen_.insert(std::move(key)).second) {
      unlisted_.push_back(CopyReference{std::string(statement.name),
                                        std::string(statement.library), statement.line,
                                        statement.procedure});
    }
  }

 private:
  std::vector<CopyReference>& copies_;
  std::vector<CopyReference>& unlisted_;
  std::uint64_t& leftOut_;
  bool& cut_;
  std::unordered_set<std::string> seen_;
};

// The form of the text of a file that opens with `opening`: the layout the core reads it in
// from its first line, as measureFile finds it.
TextForm textFormOf(const analysis::MeasureRules& rules, std::string_view opening) {
  switch (rules.format) {
    case analysis::SourceFormat::Fixed:
      return TextForm::Fixed;
    case analysis::SourceFormat::Free:
      return TextForm::Whole;
    case analysis::SourceFormat::Variable:
      return rules.lines == analysis::LineRule::Physical ? TextForm::Whole : TextForm::Fixed;
    case analysis::SourceFormat::Auto:
      break;
  }
  return analysis::opensFree(opening, rules.detection) ? TextForm::Whole : TextForm::Fixed;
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

namespace {

// Gives `text` every byte of `bytes`, digesting its text as it is made.
void digestTextOf(TextNormaliser& text, platform::ContentHash& hash, const char* bytes,
                  std::size_t count) {
  std::size_t used = 0;
  do {
    used += text.add(bytes + used, count - used);
    const std::string_view made = text.output();
    hash.add(made.data(), made.size());
    text.take(made.size());
  } while (used < count);
}

void digestRest(TextNormaliser& text, platform::ContentHash& hash) {
  text.finish();
  const std::string_view made = text.output();
  hash.add(made.data(), made.size());
  text.take(made.size());
}

}  // namespace

void FileMeasurer::TextDigester::observe(const char* bytes, std::size_t count) {
  digestTextOf(text, hash, bytes, count);
}

ContentKey FileMeasurer::TextDigester::finish() {
  digestRest(text, hash);
  return ContentKey{
      text.size(), hash.digest(),
      text.form() == TextForm::Fixed ? ContentForm::FixedText : ContentForm::WholeText};
}

void FileMeasurer::digestText() {
  if (digestContent_) {
    textDigester_ = std::make_unique<TextDigester>();
  }
}

void FileMeasurer::readInventory() {
  inventory_ = std::make_unique<InventoryFeed>(decoder_);
}

void FileMeasurer::InventoryFeed::start(textio::ReadObserver* next, analysis::SourceFormat format,
                                        std::optional<textio::RecordForm> records,
                                        std::size_t recordLength) {
  next_ = next;
  format_ = format;
  decoding_ = records.has_value() && decoder_.has_value();
  if (decoding_) {
    decoder_->setRecords(*records, recordLength);
  }
  begun_ = false;
  opening_.clear();
}

void FileMeasurer::InventoryFeed::observe(const char* bytes, std::size_t count) {
  if (next_ != nullptr) {
    next_->observe(bytes, count);
  }
  take(bytes, count);
}

void FileMeasurer::InventoryFeed::take(const char* bytes, std::size_t count) {
  if (!decoding_) {
    text(std::string_view(bytes, count));
    return;
  }
  constexpr std::size_t kRoom = 16 * 1024;
  decoded_.resize(kRoom);
  std::size_t used = 0;
  while (used < count) {
    const textio::ReadDecoder::Step step =
        decoder_->decode(bytes + used, count - used, decoded_.data(), kRoom);
    used += step.used;
    text(std::string_view(decoded_.data(), step.made));
  }
}

void FileMeasurer::InventoryFeed::text(std::string_view bytes) {
  if (begun_) {
    reader_.feed(bytes);
    return;
  }
  opening_.append(bytes);
  if (opening_.size() >= analysis::kOpeningBytes) {
    beginReading();
  }
}

// Decides the layout from the opening, as the core does from the same bytes, and reads them.
void FileMeasurer::InventoryFeed::beginReading() {
  analysis::SourceFormat layout = format_;
  if (layout == analysis::SourceFormat::Auto) {
    const std::size_t size = std::min(opening_.size(), analysis::kOpeningBytes);
    opening_.append(16, ' ');
    layout = openingLayout(std::string_view(opening_).substr(0, size));
    opening_.resize(opening_.size() - 16);
  }
  reader_.begin(layout);
  begun_ = true;
  reader_.feed(opening_);
  opening_.clear();
}

const SourceInventory& FileMeasurer::InventoryFeed::finish() {
  if (decoding_) {
    // What the decoder still holds of the file's last bytes.
    constexpr std::size_t kRoom = 1024;
    decoded_.resize(kRoom);
    for (;;) {
      const textio::ReadDecoder::Step step = decoder_->decode(nullptr, 0, decoded_.data(), kRoom);
      if (step.made == 0) {
        break;
      }
      text(std::string_view(decoded_.data(), step.made));
    }
  }
  if (!begun_) {
    beginReading();
  }
  reader_.finish();
  return inventory_;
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
    case WalkItemKind::OutputFile: {
      StepOutcome outcome;
      outcome.kind = StepOutcome::Kind::OutputFile;
      outcome.path = std::move(item.path);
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
  if (output_ && identity == *output_ && !item.namedAsPath) {
    (void)tree_.closeDescriptor(fd);
    StepOutcome refused;
    refused.kind = StepOutcome::Kind::OutputFile;
    refused.path = std::move(item.path);
    return refused;
  }
  if ((!item.stream && info.type != platform::NodeType::Regular) ||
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
  textio::ReadBuffer& buffer = file_.readBuffer();
  if (!item.stream && info.type == platform::NodeType::Regular && info.size > 0) {
    buffer.trustSize(static_cast<std::uint64_t>(info.size));
  }
  if (digestContent_) {
    digester_.hash.restart();
    // A file whose reading failed left the text's digester in its place.
    buffer.observeReads(&digester_);
  }
  // The opening looked at is the one the first reads bring in anyway.
  (void)buffer.ensure(textio::kEncodingSampleBytes);  // a shorter file shows less
  const std::string_view opening(buffer.next(),
                                 std::min(buffer.available(), textio::kEncodingSampleBytes));
  const textio::RecognisedEncoding recognised = textio::opensPlainlyAscii(opening)
                                                    ? textio::RecognisedEncoding{}
                                                    : textio::recogniseEncoding(opening);
  const bool ebcdic = recognised.encoding == textio::SourceEncoding::Ebcdic;
  const bool text = recognised.encoding == textio::SourceEncoding::Ascii || (ebcdic && decoder_);
  const bool byTextDigest = textDigester_ && !item.stream &&
                            recognised.encoding == textio::SourceEncoding::Ascii;
  if (byTextDigest) {
    // Nothing is taken from the buffer yet: what it holds is every byte read so far, and the
    // opening the core finds the layout by.
    textDigester_->hash.restart();
    textDigester_->text.restart(textFormOf(rules_, opening));
    textDigester_->observe(buffer.next(), buffer.available());
    buffer.observeReads(textDigester_.get());
  }
  // The observer the buffer has now, which the inventory's passes every byte on to.
  textio::ReadObserver* observer = digestContent_ ? &digester_ : nullptr;
  if (byTextDigest) {
    observer = textDigester_.get();
  }
  const bool inventory = inventory_ && text;
  if (inventory) {
    // As for the text's digest, what the buffer holds is every byte read so far.
    inventory_->start(observer, rules_.format,
                      ebcdic ? std::optional(recognised.records) : std::nullopt,
                      reading_.recordLength);
    inventory_->take(buffer.next(), buffer.available());
    buffer.observeReads(inventory_.get());
  }
  if (ebcdic && decoder_) {
    decoder_->setRecords(recognised.records, reading_.recordLength);
    buffer.decodeReads(*decoder_);
  }
  const analysis::Measurement measurement =
      text ? analysis::measureFile(file_, rules_, collectCopies_ ? &copies : nullptr)
           : analysis::Measurement{};
  // A stream is read to its end whatever is asked: what was not read is lost, and its writer
  // would meet a broken pipe.
  const bool toEnd = digestContent_ || item.stream;
  const bool whole = measurement.readToEnd() && !buffer.failed() && (!toEnd || buffer.skipToEnd());
  const int readError = buffer.readError();
  if (inventory) {
    buffer.observeReads(observer);
    if (whole) {
      outcome.inventory = inventory_->finish();
    }
  }
  // With a digest, what was read, as wc -c counts it, also where the file changed size since
  // its status; without, reading stopped at a 0x1A, and the size is the status's.
  const std::uint64_t bytes =
      toEnd ? buffer.bytesRead() : static_cast<std::uint64_t>(std::max<std::int64_t>(info.size, 0));
  (void)textio::closeFile(file_);
  if (!whole) {
    return failed(item, readError);
  }
  outcome.kind = StepOutcome::Kind::Measured;
  outcome.stream = item.stream;
  if (byTextDigest) {
    outcome.content = textDigester_->finish();
    // A directive that changed the layout after the opening changed which columns are text:
    // the file is read again for it, which only such files cost.
    const TextForm read =
        measurement.format == analysis::FoundFormat::Fixed && measurement.variableCodeLines == 0
            ? TextForm::Fixed
            : TextForm::Whole;
    if (read != textDigester_->text.form()) {
      if (!comparer_) {
        comparer_.emplace(tree_, reads_);
      }
      const std::optional<ContentKey> again = comparer_->textKeyOf(item.path, read);
      if (!again) {
        return failed(item, EIO);
      }
      outcome.content = *again;
    }
  } else if (digestContent_ && !item.stream) {
    outcome.content = ContentKey{bytes, digester_.hash.digest()};
  }
  if (collectCopies_ && text && !item.stream && !measurement.procedureDivision &&
      measurement.programIdLines == 0 && measurement.validLines > 0) {
    outcome.asProcedure = measureAsProcedure(item, static_cast<int>(directory.value),
                                             ebcdic ? &recognised : nullptr);
  }
  outcome.row.figures = figuresOf(measurement, bytes);
  outcome.row.kind = outcome.row.figures.copybooks != 0 ? RowKind::Copybook : RowKind::Program;
  outcome.row.path = std::move(item.path);
  outcome.row.root = item.root < roots_.size() ? roots_[item.root] : std::string(".");
  if (item.root >= copyPathsFrom_) {
    outcome.library = static_cast<std::uint32_t>(item.root - copyPathsFrom_ + 1);
  }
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
  if (contents_ != nullptr && digestContent_ && !item.stream && bytes > 0) {
    compareEarly(outcome);
  }
  return outcome;
}

ProcedureFigures FileMeasurer::measureAsProcedure(const WalkItem& item, int directory,
                                                  const textio::RecognisedEncoding* ebcdic) {
  // Read again rather than counted beside the first reading, so that the core's line scan
  // does no work for it on any other file. A file that cannot be read again keeps no such
  // figures: its row shows those it was measured with.
  const platform::Result opened = item.openFileIn(directory);
  if (!opened.ok() || !textio::openInputDescriptor(file_, static_cast<int>(opened.value))
                           .isSuccess()) {
    return ProcedureFigures{};
  }
  if (ebcdic != nullptr) {
    decoder_->setRecords(ebcdic->records, reading_.recordLength);
    file_.readBuffer().decodeReads(*decoder_);
  }
  analysis::MeasureRules rules = rules_;
  rules.procedureFromStart = true;
  const analysis::Measurement measurement = analysis::measureFile(file_, rules);
  (void)textio::closeFile(file_);
  if (!measurement.readToEnd()) {
    return ProcedureFigures{};
  }
  ProcedureFigures figures;
  figures.measured = true;
  figures.statements = measurement.statements;
  figures.code = measurement.procedureValidLines;
  figures.comment = measurement.procedureCommentLines;
  for (std::size_t verb = 0; verb < analysis::kVerbCount; ++verb) {
    if (measurement.verbCounts[verb] != 0) {
      figures.verbs.emplace_back(static_cast<std::uint8_t>(verb), measurement.verbCounts[verb]);
    }
  }
  return figures;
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
      comparer_->compareAs(outcome.content, earlier, outcome.row.path) == ByteComparison::Same;
  outcome.compared.with = std::move(earlier);
}

}  // namespace loctaly::scan
