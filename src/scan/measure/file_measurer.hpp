#pragma once

#include "analysis/measure_file.hpp"
#include "platform/content_hash.hpp"
#include "platform/system.hpp"
#include "scan/inventory/inventory.hpp"
#include "scan/inventory/inventory_reader.hpp"
#include "scan/measure/byte_comparer.hpp"
#include "scan/measure/content_index.hpp"
#include "scan/measure/row.hpp"
#include "scan/measure/shared_contents.hpp"
#include "scan/measure/text_normaliser.hpp"
#include "scan/walk/walk.hpp"
#include "textio/code_page.hpp"
#include "textio/ebcdic_decoder.hpp"
#include "textio/encoding_recognition.hpp"
#include "textio/text_record_file.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace loctaly::scan {

/// What became of one step of the walk once a worker has seen it, in the walk's order.
struct StepOutcome {
  enum class Kind {
    /// `row` holds a measured file.
    Measured,
    /// `path` and `error` name an input that could not be measured.
    Failed,
    /// Nothing to show: a file that turned out to be no regular file, or one never measured.
    Skipped,
    /// Every file of `directory` has been seen.
    DirectoryEnd,
    /// `path` is where the walk found the `-o` file among its inputs.
    OutputFile,
  };
  Kind kind = Kind::Skipped;
  Row row;
  /// Measured: the size and digest of every byte of the file, read to its end.
  ContentKey content;
  /// Measured: the walk item's sequence, and the comparison made with a file before it of the
  /// same key, where one was known (see FileMeasurer::shareContents).
  std::uint64_t sequence = 0;
  WorkerComparison compared;
  /// Measured: the copy statements past the first kMostCopiesListed, counted and not listed.
  std::uint64_t copiesLeftOut = 0;
  /// Measured, as no text: whether the file looked like EBCDIC (read as it is by request).
  bool looksEbcdic = false;
  /// Measured: read from a stream, which cannot be read again to compare it: its content is
  /// left empty and it is nobody's duplicate.
  bool stream = false;
  /// Measured: whether the program id, or a copybook or library name of a copy statement, was
  /// longer than a row keeps (analysis::kDeclaredNameLength, analysis::kCopyNameLength).
  bool programIdCut = false;
  bool copyNameCut = false;
  /// The copybooks named only past the listed statements, once each: resolved with the listed
  /// ones, written nowhere.
  std::vector<CopyReference> unlistedCopies;
  /// Measured, where copy statements are looked for, for a file with code lines but neither a
  /// PROCEDURE DIVISION header nor a PROGRAM-ID line: its figures read as procedure code.
  ProcedureFigures asProcedure;
  /// Measured: 0 for a file of the PATHs, k + 1 for one of the k-th copy path's tree (which
  /// counts in no file row and no total).
  std::uint32_t library = 0;
  /// Measured, where the inventory is read: what the file holds for it.
  SourceInventory inventory;
  std::string path;
  int error = 0;
  std::shared_ptr<const WalkDirectory> directory;
  /// The file's directory descriptor, kept until the outcome is delivered when the worker has
  /// a table of descriptors of its own: a descriptor of the shared table must be closed by a
  /// thread that uses that table.
  std::shared_ptr<const DirectoryHandle> handle;
};

/// The most copy statements one file row lists. A file is measured while it is read and its
/// row held until it is written; its list, unlike its figures, would grow with the file, and no
/// program names this many copybooks.
inline constexpr std::size_t kMostCopiesListed = 10000;

/// The figures of one file row from its measurement: `bytes` is the file's size, and the file
/// counts in the figure of the layout it was read in.
[[nodiscard]] Figures figuresOf(const analysis::Measurement& measurement, std::uint64_t bytes);

/// How the files' bytes are read: what textio::recogniseEncoding finds in each file's opening
/// decides, and an EBCDIC file is decoded by `page` with the records it shows, fixed ones
/// `recordLength` bytes long. Without a page, every file is read as it is, and one that looks
/// like EBCDIC is taken for no text, as a binary file is.
struct FileReading {
  std::optional<textio::CodePage> page;
  /// The page's name, as an EBCDIC file's row gives it.
  std::string pageName;
  std::size_t recordLength = textio::kDefaultFixedRecordLength;
};

/// Measures the files a walk hands out, one at a time. One per worker thread: it owns its read
/// buffer, and several of them may measure at once.
class FileMeasurer {
 public:
  /// `reads` serves the reads of every file (it must allow calls from several threads);
  /// `roots` are the PATHs as printed in rows; files of `neverMeasure` are skipped even where
  /// the walk could not tell them by their listing. With `collectCopies`, each row holds the
  /// copybooks its file names; without, they are not looked for. With `digestContent`, each
  /// file is read to its very end and its outcome carries the digest of its bytes; without,
  /// reading stops where measuring does and the outcome's content key is left empty. A file
  /// that is no text (see FileReading) is not measured: its row holds its bytes, no lines, and
  /// the encoding "binary".
  FileMeasurer(platform::System& reads, platform::TreeSystem& tree, analysis::MeasureRules rules,
               std::span<const std::string> roots, std::vector<FileIdentity> neverMeasure,
               bool collectCopies = false, bool digestContent = true,
               FileReading reading = FileReading{});
  // The read buffer points at the digest it feeds.
  FileMeasurer(const FileMeasurer&) = delete;
  FileMeasurer& operator=(const FileMeasurer&) = delete;

  /// Called on the worker's own thread before its first file: gives the thread a table of
  /// descriptors of its own, so that its opens and closes do not wait for other workers', and
  /// reaches the walk's directories through `sharedTable` (from openSharedTableHandle). Where
  /// that cannot be done the worker keeps the shared table, as without the call.
  void useOwnTable(int sharedTable);

  /// Has each file measured (with `digestContent`) kept in `contents`, or compared byte for
  /// byte, as soon as it is measured, with the file before it that `contents` knows of the same
  /// key, so that comparisons run in the workers and not where rows are told in walk order.
  /// `contents` must outlive this object.
  void shareContents(SharedContents& contents) { contents_ = &contents; }

  /// A file found to be `output` once opened (the `-o` file as it stands) gives an OutputFile
  /// outcome: the walk's listing may have shown it under another inode number.
  void refuseOutput(const FileIdentity& output) { output_ = output; }

  /// Has each file's content key (with `digestContent`) made of its text, as TextNormaliser
  /// makes it, in the same read as its measurement: in the fixed layout's columns for a file
  /// that opens in the fixed layout (as the rules find it), in whole lines for one that opens
  /// in the free or the variable layout. A file that is no ASCII text (EBCDIC, binary) is
  /// still known by its bytes.
  void digestText();

  /// The roots from `first` on are copy paths: their outcomes carry the copy path's number.
  void takeCopyPathsFrom(std::size_t first) { copyPathsFrom_ = first; }

  /// Has each file's program inventory (see inventory_reader.hpp) read in the same read as its
  /// measurement, from the text the core reads (an EBCDIC file decoded as the core sees it),
  /// and carried in its outcome. A file that is no text holds none.
  void readInventory();

  /// The outcome of one walk step. A file is opened relative to its directory, checked to be a
  /// regular file after the open (it may have been replaced since it was listed) and read to
  /// its end, past where the measurement stops (a 0x1A, say), for its digest; a read that fails
  /// midway gives Failed and no row, as a total must never hold half a file.
  [[nodiscard]] StepOutcome take(WalkItem& item);

 private:
  [[nodiscard]] StepOutcome measure(WalkItem& item);
  [[nodiscard]] ProcedureFigures measureAsProcedure(const WalkItem& item, int directory,
                                                    const textio::RecognisedEncoding* ebcdic);
  void compareEarly(StepOutcome& outcome);
  // The descriptor to open the item's file in: the walk's own, or this thread's copy of it.
  [[nodiscard]] platform::Result directoryFor(const WalkItem& item);

  platform::System& reads_;
  platform::TreeSystem& tree_;
  analysis::MeasureRules rules_;
  bool collectCopies_;
  std::span<const std::string> roots_;
  std::vector<FileIdentity> neverMeasure_;
  std::optional<FileIdentity> output_;
  // Digests what the read buffer reads, as it reads it.
  class Digester final : public textio::ReadObserver {
   public:
    void observe(const char* bytes, std::size_t count) override { hash.add(bytes, count); }
    platform::ContentHash hash;
  };

  // Digests the text of what the read buffer reads, in the form of the layout the file opens
  // in (which the core finds the same way).
  class TextDigester final : public textio::ReadObserver {
   public:
    void observe(const char* bytes, std::size_t count) override;
    [[nodiscard]] ContentKey finish();

    TextNormaliser text{TextForm::Fixed};
    platform::ContentHash hash;
  };

  // Hands the inventory's reader the text of what the read buffer reads, decoding an EBCDIC
  // file's bytes as the core's decoder does, and passes every byte on to the observer before
  // it. The layout is decided once the opening the core decides it by is in.
  class InventoryFeed final : public textio::ReadObserver {
   public:
    explicit InventoryFeed(const std::optional<textio::EbcdicDecoder>& decoder)
        : decoder_(decoder) {}
    // Begins a file; with `records`, its bytes are EBCDIC in records of that form.
    void start(textio::ReadObserver* next, analysis::SourceFormat format,
               std::optional<textio::RecordForm> records, std::size_t recordLength);
    void observe(const char* bytes, std::size_t count) override;
    // Reads `bytes` without passing them on.
    void take(const char* bytes, std::size_t count);
    // The file's end: its inventory is complete.
    const SourceInventory& finish();

   private:
    void text(std::string_view bytes);
    void beginReading();

    SourceInventory inventory_;
    InventoryReader reader_{inventory_};
    textio::ReadObserver* next_ = nullptr;
    analysis::SourceFormat format_ = analysis::SourceFormat::Auto;
    std::optional<textio::EbcdicDecoder> decoder_;
    bool decoding_ = false;
    bool begun_ = false;
    std::string opening_;
    std::string decoded_;
  };

  textio::TextRecordFile file_;
  bool digestContent_;
  std::unique_ptr<TextDigester> textDigester_;
  std::unique_ptr<InventoryFeed> inventory_;
  FileReading reading_;
  // This worker's, made with the measurer where EBCDIC files are decoded at all.
  std::optional<textio::EbcdicDecoder> decoder_;
  Digester digester_;
  // With a table of its own: the shared table's handle, and the copy of the last directory
  // files were opened in (it stays open until the next directory, or until the thread ends, as
  // it belongs to the thread's table and no other thread may close it).
  bool ownTable_ = false;
  int sharedTable_ = -1;
  std::weak_ptr<const DirectoryHandle> copiedDirectory_;
  int copiedFd_ = -1;
  SharedContents* contents_ = nullptr;
  std::size_t copyPathsFrom_ = static_cast<std::size_t>(-1);
  // Made at the first comparison, so that a worker without one never holds its buffers.
  std::optional<ByteComparer> comparer_;
};

}  // namespace loctaly::scan
