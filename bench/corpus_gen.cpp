// Writes a synthetic fixed-format COBOL corpus for benchmarking. Every byte comes from a
// fixed-seed generator, so the same arguments give the same bytes on every run and machine.
//
//   corpus_gen files DIR COUNT TOTAL_BYTES   COUNT programs P00001.CBL ... of about TOTAL_BYTES
//   corpus_gen one FILE BYTES                one file of about BYTES: programs one after another
//   corpus_gen small DIR COUNT LINES         COUNT tiny programs of exactly LINES lines each
//   corpus_gen noeol FILE BYTES              BYTES of program text with no line end at all
//   corpus_gen tabs FILE BYTES               BYTES of TAB characters
//   corpus_gen nulpairs FILE BYTES           NUL pairs ("\0\0"), BYTES rounded down to even
//
// The programs look like production code: sequence numbers in columns 1-6 and identification
// text in 73-80 on many files, about 30% comment lines, '/' 'D' '-' indicators, blank lines,
// full IDENTIFICATION / ENVIRONMENT / DATA divisions and PROCEDURE DIVISION bodies of sections,
// paragraphs, verbs and EXEC SQL blocks, the odd TAB, CR LF line ends and lower-case text in
// some files. The generator never writes 0x1A or NUL into a program: both change how a reader
// splits records, and the special shapes exist to exercise that on purpose.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Mixed into each seed that seedFor() hands out. Changing it changes the generated program text,
// so timings taken on an older corpus would no longer compare like with like.
constexpr std::uint64_t kSeed = 0x10C7A1E5C0B01ULL;

// splitmix64: tiny, fast, and fully specified, so the corpus does not depend on the standard
// library's distributions, which differ between implementations.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // The state moves one step per call and wraps in unsigned arithmetic, which is well defined. The
  // output depends on the number and order of draws, so adding, dropping or reordering a draw
  // anywhere in the generators changes the bytes that follow it.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. n-1; the bias of a 64-bit modulo is far below anything a benchmark could notice.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // True for draws 0 to p-1: percent(30) accepts 0..29, percent(0) never holds and percent(100)
  // always does. One draw is used up whatever p is.
  bool percent(unsigned p) { return below(100) < p; }
  bool perMille(unsigned p) { return below(1000) < p; }
  // Returns a reference into `items`, so the array must outlive the result. The index is a modulo
  // by N, so adding an entry to a vocabulary table changes later picks from it, not just those
  // that land on the new entry.
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

// Gives each file its own starting state, independent of the files made before it. `stream`
// separates the modes (1 files, 2 one, 3 small, 4 noeol), so file 0 of one mode does not repeat
// file 0 of another. The mixed value goes through the generator once, so neighbouring indexes do
// not give neighbouring seeds.
std::uint64_t seedFor(std::uint64_t stream, std::uint64_t index) {
  Random r(kSeed ^ (stream * 0xD1B54A32D192ED03ULL) ^ (index * 0x9E3779B97F4A7C15ULL));
  return r.next();
}

// std::exit does not unwind the stack, so an Output that is open at this point is not closed by
// its destructor and the bytes still in its own buffer are not written.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "corpus_gen: %s\n", what.c_str());
  std::exit(1);
}

// Buffered output to one file in large blocks.
class Output {
 public:
  explicit Output(const std::string& path) : path_(path) {
    // Binary mode keeps LF and CR LF as generated on platforms that translate line ends in text
    // mode. An existing file is emptied.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
      fail("cannot create " + path + ": " + std::strerror(errno));
    }
    // Output gathers its own large blocks, so stdio buffering would be a second copy. This has to
    // come before the first write to the stream.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    // The margin holds the line that carries the buffer past kBlock. A program line is at most 82
    // bytes, so appending lines does not make the vector grow again.
    buffer_.reserve(kBlock + 256);
  }
  // The object owns file_; a copy would close the same stream a second time.
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // The last partial block is written here when the owner goes out of scope, so a full disk may be
  // reported, and the process ended, from this destructor.
  ~Output() { close(); }

  void append(std::string_view bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    // Counts bytes accepted, not bytes on disk. The generators compare written() with their size
    // targets, so the count must not depend on when a block is flushed.
    written_ += bytes.size();
    if (buffer_.size() >= kBlock) {
      flush();
    }
  }
  [[nodiscard]] std::uint64_t written() const { return written_; }

  // May be called more than once: file_ is null after the first call, and later calls return at
  // once.
  void close() {
    if (file_ == nullptr) {
      return;
    }
    flush();
    if (std::fclose(file_) != 0) {
      fail("cannot close " + path_);
    }
    file_ = nullptr;
  }

 private:
  // 4 MiB, the fill level at which append() writes the buffer out.
  static constexpr std::size_t kBlock = 4 << 20;

  void flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      fail("cannot write " + path_ + ": " + std::strerror(errno));
    }
    buffer_.clear();
  }

  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::uint64_t written_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Vocabulary

constexpr std::array kDataNames = {
    "WS-COUNT"sv,   "WS-TOTAL"sv,    "WS-AMOUNT"sv,      "WS-NAME"sv,      "WS-DATE"sv,
    "WS-KEY"sv,     "WS-INDEX"sv,    "WS-STATUS"sv,      "WS-MESSAGE"sv,   "WS-RATE"sv,
    "CUST-ID"sv,    "CUST-NAME"sv,   "CUST-ADDR-1"sv,    "CUST-BALANCE"sv, "ACCT-NUMBER"sv,
    "ACCT-TYPE"sv,  "ACCT-BAL"sv,    "TRN-AMOUNT"sv,     "TRN-CODE"sv,     "TRN-DATE"sv,
    "OUT-LINE"sv,   "IN-REC"sv,      "OUT-REC"sv,        "PRT-DETAIL"sv,   "PRT-HEADER"sv,
    "SUB-1"sv,      "SUB-2"sv,       "LK-RETURN-CODE"sv, "EOF-FLAG"sv,     "ERR-COUNT"sv,
    "WS-PAGE-NO"sv, "WS-LINE-CNT"sv, "HV-CUST-ID"sv,     "HV-BALANCE"sv,   "WS-TAX"sv};

// Used as the tail of section and paragraph names behind a four-digit prefix, and alone as the
// operand of PERFORM and GO TO.
constexpr std::array kParagraphWords = {
    "INIT"sv,        "READ-INPUT"sv,   "PROCESS-RECORD"sv, "VALIDATE-DATA"sv, "WRITE-OUTPUT"sv,
    "CALC-TOTALS"sv, "PRINT-HEADER"sv, "PRINT-DETAIL"sv,   "UPDATE-MASTER"sv, "CHECK-STATUS"sv,
    "OPEN-FILES"sv,  "CLOSE-FILES"sv,  "FETCH-CURSOR"sv,   "ERROR-ROUTINE"sv, "FORMAT-DATE"sv,
    "BUILD-KEY"sv,   "LOAD-TABLE"sv,   "SEARCH-TABLE"sv,   "ACCUMULATE"sv,    "FINALIZE"sv};

constexpr std::array kLiterals = {"'CUSTOMER NOT FOUND'"sv,
                                  "'END OF REPORT'"sv,
                                  "'INVALID TRANSACTION CODE'"sv,
                                  "SPACES"sv,
                                  "ZEROS"sv,
                                  "'Y'"sv,
                                  "'N'"sv,
                                  "HIGH-VALUES"sv,
                                  "LOW-VALUES"sv,
                                  "1"sv,
                                  "100"sv,
                                  "'00'"sv};

// Shared by IF, WHEN and UNTIL, so each entry has to read as a complete condition without a
// trailing period.
constexpr std::array kConditions = {
    "WS-COUNT > 100"sv,        "EOF-FLAG = 'Y'"sv,        "CUST-BALANCE < ZERO"sv,
    "TRN-CODE = 'A' OR 'C'"sv, "SQLCODE NOT = ZERO"sv,    "WS-STATUS = '00'"sv,
    "ACCT-TYPE IS NUMERIC"sv,  "SUB-1 > WS-INDEX"sv,      "WS-NAME = SPACES"sv,
    "NOT END-OF-FILE"sv,       "TRN-AMOUNT >= WS-RATE"sv, "WS-LINE-CNT > 55"sv};

// The empty last entry is deliberate input for comment(): it gives a line with nothing after the
// '*'.
constexpr std::array kCommentTexts = {
    "THIS PARAGRAPH READS THE NEXT INPUT RECORD AND SETS EOF-FLAG"sv,
    "CALCULATE THE RUNNING TOTALS FOR THE CURRENT ACCOUNT"sv,
    "MODIFIED 1994-03-11 JRS: ADDED CHECK FOR NEGATIVE BALANCE"sv,
    "DO NOT CHANGE THE ORDER OF THESE MOVES - SEE CR 4711"sv,
    "----------------------------------------------------------------"sv,
    "================================================================"sv,
    "PRINT A NEW PAGE HEADER WHEN THE PAGE IS FULL"sv,
    "SQL ERROR HANDLING"sv,
    "Y2K: DATE WINDOW 1950-2049"sv,
    "MOVE INPUT FIELDS TO THE OUTPUT RECORD"sv,
    "TODO: REMOVE AFTER CONVERSION"sv,
    "MAIN LINE"sv,
    ""sv};

constexpr std::array kAuthors = {"J. SMITH"sv,  "R. MUELLER"sv, "A. KOWALSKI"sv,
                                 "T. NGUYEN"sv, "M. ROSSI"sv,   "K. TANAKA"sv};
constexpr std::array kCallees = {"'DATECONV'"sv, "'ERRLOG'"sv,  "'CUSTIO'"sv,
                                 "'ABEND01'"sv,  "'TAXCALC'"sv, "WS-PGM-NAME"sv};
constexpr std::array kTables = {"CUSTOMER"sv, "ACCOUNT"sv, "TRANSACTION_HIST"sv, "BRANCH"sv};
constexpr std::array kPics = {
    "PIC X(10)"sv, "PIC X(30)"sv, "PIC 9(5)"sv,        "PIC S9(7)V99 COMP-3"sv, "PIC S9(4) COMP"sv,
    "PIC 9(8)"sv,  "PIC X"sv,     "PIC ZZZ,ZZ9.99-"sv, "PIC S9(9) COMP-5"sv};

// ---------------------------------------------------------------------------------------------
// Lines

// How one file lays out its lines; drawn once per file.
struct FileStyle {
  bool sequenceNumbers = true;  // columns 1-6
  bool identification = true;   // columns 73-80 on most lines
  bool crlf = false;
  bool lowerCase = false;    // the whole program in lower case
  unsigned tabPerMille = 0;  // lines indented with a TAB
  unsigned commentPercent = 30;
  // Not a C string: line() copies the full 8 bytes into columns 73-80. Unused positions must hold
  // blanks, because the zero bytes set here would put NULs into the program; drawStyle() fills
  // them.
  std::array<char, 8> ident{};
};

// Lays out one program. It keeps references to the output, the generator and the style, which must
// outlive it. The line, comment and sequence counters start at zero with each writer, so in a file
// of many programs each one restarts its numbering.
class ProgramWriter {
 public:
  ProgramWriter(Output& out, Random& random, const FileStyle& style)
      : out_(out), random_(random), style_(style) {}

  [[nodiscard]] std::uint64_t lines() const { return lines_; }

  // One source line: indicator in column 7, `text` from column `column` (8 = area A,
  // 12 = area B), cut at column 72.
  void line(char indicator, std::size_t column, std::string_view text) {
    // The longest line is 72 columns, 8 of identification and CR LF, 82 bytes in total.
    char buffer[96];
    std::size_t n = 0;
    // A TAB takes the place of the sequence area and the indicator, so it is limited to lines with
    // a blank indicator and text in area B. The draw comes last in the condition, so files without
    // tabs spend no random number here.
    bool tab = style_.tabPerMille != 0 && indicator == ' ' && column >= 12 &&
               random_.perMille(style_.tabPerMille);
    if (tab) {
      // A TAB from column 1 lands the text in column 9, then spaces out to area B.
      buffer[n++] = '\t';
      // For column 12 this writes three blanks, columns 9 to 11, and the text follows at
      // buffer[4].
      for (std::size_t c = 9; c < column; ++c) {
        buffer[n++] = ' ';
      }
    } else {
      if (style_.sequenceNumbers) {
        writeSequence(buffer);
      } else {
        std::memset(buffer, ' ', 6);
      }
      n = 6;
      buffer[n++] = indicator;
      // n is a zero-based offset and `column` counts from 1, hence the +1. For column 8 no blank
      // is added, since the text follows the indicator directly; for column 12 the loop stops at n
      // = 11.
      while (n + 1 < column) {
        buffer[n++] = ' ';
      }
    }
    // Without a TAB, text at column 12 starts at n = 11 and has 61 bytes of room, columns 12 to
    // 72. The min keeps the unsigned subtraction from wrapping should n ever exceed 72. Longer
    // text is cut without notice.
    std::size_t room = 72 - std::min<std::size_t>(72, n);
    std::size_t take = std::min(room, text.size());
    std::memcpy(buffer + n, text.data(), take);
    // In an upper-case file about 1.5% of lines still come out in lower case. Just the text just
    // copied is changed, literals included; the identification in columns 73-80 keeps its case.
    if (style_.lowerCase || random_.perMille(15)) {
      for (std::size_t i = n; i < n + take; ++i) {
        if (buffer[i] >= 'A' && buffer[i] <= 'Z') {
          buffer[i] = static_cast<char>(buffer[i] - 'A' + 'a');
        }
      }
    }
    n += take;
    // About 8% of lines go without the identification even in files that have it. Lines with a TAB
    // are left out because their byte offset is not their column, so padding to n = 72 would put
    // the tag in the wrong place.
    if (!tab && style_.identification && !random_.percent(8)) {
      while (n < 72) {
        buffer[n++] = ' ';
      }
      std::memcpy(buffer + n, style_.ident.data(), 8);
      n += 8;
    } else {
      // Without identification the line ends at its last non-blank, so record lengths vary. The n
      // > 0 test matters when nothing but blanks was written.
      while (n > 0 && buffer[n - 1] == ' ') {
        --n;
      }
    }
    end(buffer, n);
  }

  void statement(std::size_t depth, std::string_view text) {
    // Depth 0 starts in column 12 and depth 3 in column 24. The cap of 6 stops at column 36, which
    // leaves 37 columns for the text.
    line(' ', 12 + 4 * std::min<std::size_t>(depth, 6), text);
  }

  // Comment text starts after one space, as most shops write it; box rules touch column 7.
  void comment(std::string_view text) {
    line('*', text.empty() || text[0] == '*' ? 8 : 9, text);
    // maybeComment() steers by this count, so a comment line written through line() directly would
    // not count towards the file's share.
    ++commentLines_;
  }

  // Blank lines come in three kinds: empty, a sequence number only, spaces to column 72.
  void blank() {
    char buffer[96];
    std::size_t n = 0;
    switch (random_.below(3)) {
      case 0:
        break;
      case 1:
        // In a file without sequence numbers this case also gives an empty line.
        if (style_.sequenceNumbers) {
          writeSequence(buffer);
          n = 6;
        }
        break;
      default:
        std::memset(buffer, ' ', 72);
        n = 72;
        break;
    }
    end(buffer, n);
  }

  // Keeps comment lines near the file's share: called before every code line.
  void maybeComment() {
    // Compares in whole numbers, as if one more line had been written. With 10 lines, 3 comments
    // and a share of 30, 300 < 330 adds a comment; afterwards 400 < 360 is false and code follows.
    // Comments written elsewhere, such as the block before each section, count as well, so they
    // lower the number added here.
    if (commentLines_ * 100 < style_.commentPercent * (lines_ + 1)) {
      if (random_.percent(25)) {
        commentBlock();
      } else {
        comment(random_.pick(kCommentTexts));
      }
    }
    if (random_.perMille(25)) {
      blank();
    }
  }

  // Writes 3 to 6 lines: one to four texts between two rules of stars.
  void commentBlock() {
    comment("****************************************************************");
    std::size_t n = 1 + random_.below(4);
    for (std::size_t i = 0; i < n; ++i) {
      comment(random_.pick(kCommentTexts));
    }
    comment("****************************************************************");
  }

 private:
  void writeSequence(char* buffer) {
    // Numbers run 000010, 000020 and so on. After 999990 the modulo brings back 000000, which
    // keeps the field at six digits in long programs.
    sequence_ = (sequence_ + 10) % 1000000;
    std::uint32_t s = sequence_;
    // Fills from the right so that short numbers get leading zeros. Exactly six bytes are written,
    // with no terminator.
    for (int i = 5; i >= 0; --i) {
      buffer[i] = static_cast<char>('0' + s % 10);
      s /= 10;
    }
  }

  // Both line() and blank() finish here, which keeps lines_ exact; tinyProgram() relies on that.
  // The caller's buffer needs two spare bytes after n for the line end.
  void end(char* buffer, std::size_t n) {
    if (style_.crlf) {
      buffer[n++] = '\r';
    }
    buffer[n++] = '\n';
    out_.append(std::string_view(buffer, n));
    ++lines_;
  }

  Output& out_;
  Random& random_;
  const FileStyle& style_;
  std::uint32_t sequence_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t commentLines_ = 0;
};

// The order of these draws is part of the corpus: moving one changes the style and the text of the
// program that follows.
FileStyle drawStyle(Random& random, std::string_view name) {
  FileStyle style;
  style.sequenceNumbers = random.percent(80);
  style.identification = random.percent(60);
  style.crlf = random.percent(25);
  style.lowerCase = random.percent(4);
  // One file in ten has tabs, and there about 2% of the lines that qualify in line() get one.
  style.tabPerMille = random.percent(10) ? 20 : 0;
  // below(21) gives 0..20, so the share lies between 20 and 40 percent, with a mean of 30.
  style.commentPercent = static_cast<unsigned>(20 + random.below(21));
  style.ident.fill(' ');
  std::string_view tag = random.percent(50) ? name : "CHG0412"sv;
  // Shorter tags keep the blanks filled in above: P00001 becomes the name and two blanks. Longer
  // ones are cut at 8.
  std::memcpy(style.ident.data(), tag.data(), std::min<std::size_t>(8, tag.size()));
  return style;
}

// Small text builder on the stack for one line's body.
class Text {
 public:
  Text& operator<<(std::string_view s) {
    // Text past 128 bytes is dropped without notice. That is more than a source line can show, so
    // line() would cut it anyway.
    std::size_t take = std::min(s.size(), sizeof(buffer_) - size_);
    std::memcpy(buffer_ + size_, s.data(), take);
    size_ += take;
    return *this;
  }
  // `width` is a minimum: number(7, 3) gives 007 and number(1234, 3) gives 1234. Digits are
  // produced lowest first and then copied in reverse. The array holds the 20 digits of the largest
  // 64-bit value, and width must not exceed its 24.
  Text& number(std::uint64_t value, int width) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 || n < width);
    while (n > 0 && size_ < sizeof(buffer_)) {
      buffer_[size_++] = digits[--n];
    }
    return *this;
  }
  [[nodiscard]] std::string_view view() const { return {buffer_, size_}; }

 private:
  char buffer_[128];
  std::size_t size_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Programs

class ProgramGenerator {
 public:
  ProgramGenerator(Output& out, Random& random) : out_(out), random_(random) {}

  // One complete program of about `targetBytes`, named `name` (at most 8 characters).
  void program(std::string_view name, std::uint64_t targetBytes) {
    FileStyle style = drawStyle(random_, name);
    ProgramWriter w(out_, random_, style);
    // The limits passed on below are absolute positions in the output, not lengths. Without this
    // offset, the second program in a shared file would find its limits already reached.
    std::uint64_t start = out_.written();
    std::uint64_t dataBytes = targetBytes / 8;

    identification(w, name);
    environment(w);
    // The first three divisions together end near 22.5% of the target: for 80000 bytes, 8000 +
    // 10000 = 18000 past the start. The fixed lines are written whatever the target, so a very
    // small target is exceeded.
    data(w, start + targetBytes / 10 + dataBytes);
    procedure(w, start + targetBytes);
  }

  // A program of exactly `lines` lines, for the many-small-files workload.
  void tinyProgram(std::string_view name, std::uint64_t lines) {
    FileStyle style = drawStyle(random_, name);
    // Set after the style is drawn, so the other choices stay as drawn; line() then makes no TAB
    // draw at all.
    style.tabPerMille = 0;
    ProgramWriter w(out_, random_, style);
    if (lines > 0) {
      w.line(' ', 8, "IDENTIFICATION DIVISION.");
    }
    if (lines > 1) {
      w.line(' ', 8, (Text() << "PROGRAM-ID. " << name << ".").view());
    }
    if (lines > 2) {
      w.line(' ', 8, "PROCEDURE DIVISION.");
    }
    // Leaves one line for GOBACK. With 5 lines there are three header lines, one body line and
    // GOBACK; with 3 or fewer there are headers alone, and 0 gives an empty program. Adding 1 on
    // the left avoids lines - 1, which would wrap at 0.
    while (w.lines() + 1 < lines) {
      if (random_.percent(30)) {
        w.comment(random_.pick(kCommentTexts));
      } else {
        w.statement(0, simpleStatement().view());
      }
    }
    if (w.lines() < lines) {
      w.statement(0, "GOBACK.");
    }
  }

 private:
  void identification(ProgramWriter& w, std::string_view name) {
    w.line(' ', 8, "IDENTIFICATION DIVISION.");
    w.line(' ', 8, (Text() << "PROGRAM-ID. " << name << ".").view());
    w.line(' ', 8, (Text() << "AUTHOR. " << random_.pick(kAuthors) << ".").view());
    w.line(' ', 8, "INSTALLATION. DATA CENTER 2.");
    // The drawn part is 80 to 99, so the year is 1980 to 1999.
    w.line(' ', 8,
           ((Text() << "DATE-WRITTEN. "
                    << "19")
                .number(80 + random_.below(20), 2)
            << ".")
               .view());
    w.commentBlock();
    w.comment("PURPOSE: BATCH UPDATE OF THE CUSTOMER MASTER FROM THE DAILY");
    w.comment("         TRANSACTION FILE. PRINTS AN EXCEPTION REPORT.");
    w.commentBlock();
  }

  void environment(ProgramWriter& w) {
    w.line(' ', 8, "ENVIRONMENT DIVISION.");
    w.line(' ', 8, "CONFIGURATION SECTION.");
    w.line(' ', 8, "SOURCE-COMPUTER. IBM-370.");
    w.line(' ', 8, "OBJECT-COMPUTER. IBM-370.");
    w.line(' ', 8, "INPUT-OUTPUT SECTION.");
    w.line(' ', 8, "FILE-CONTROL.");
    w.statement(0, "SELECT IN-FILE ASSIGN TO INFILE");
    w.statement(1, "ORGANIZATION IS SEQUENTIAL");
    w.statement(1, "FILE STATUS IS WS-STATUS.");
    w.statement(0, "SELECT OUT-FILE ASSIGN TO OUTFILE.");
  }

  void data(ProgramWriter& w, std::uint64_t until) {
    w.line('/', 8, "");
    w.line(' ', 8, "DATA DIVISION.");
    w.line(' ', 8, "FILE SECTION.");
    w.line(' ', 8, "FD  IN-FILE");
    w.statement(0, "RECORDING MODE IS F");
    w.statement(0, "BLOCK CONTAINS 0 RECORDS.");
    w.line(' ', 8, "01  IN-REC                      PIC X(80).");
    w.line(' ', 8, "FD  OUT-FILE.");
    w.line(' ', 8, "01  OUT-REC                     PIC X(133).");
    w.line(' ', 8, "WORKING-STORAGE SECTION.");
    std::uint64_t group = 0;
    // Tested before each group, so the last group may run past the limit. If the fixed lines have
    // already reached it, no group is written.
    while (out_.written() < until) {
      w.maybeComment();
      // The number is raised before use, so the first group is 001; from 1000 on it simply grows
      // wider.
      w.line(' ', 8, ((Text() << "01  WS-GROUP-").number(++group, 3) << ".").view());
      std::size_t fields = 3 + random_.below(12);
      for (std::size_t i = 0; i < fields; ++i) {
        Text t;
        t << (random_.percent(15) ? "10  "sv : "05  "sv) << random_.pick(kDataNames) << "-";
        // Appends group and field number to the name: WS-COUNT in group 1, field 2 becomes
        // WS-COUNT-00102. The pair occurs once per program, so names picked twice from the table
        // still differ.
        t.number(group, 3).number(i, 2);
        t << "  " << random_.pick(kPics);
        if (random_.percent(30)) {
          t << " VALUE " << (random_.percent(50) ? "SPACES"sv : "ZERO"sv);
        }
        t << ".";
        w.statement(0, t.view());
        if (random_.percent(5)) {
          w.statement(1, "88  FLAG-ON                VALUE 'Y'.");
        }
      }
    }
    w.statement(0, "EXEC SQL INCLUDE SQLCA END-EXEC.");
    w.statement(0, "EXEC SQL DECLARE C1 CURSOR FOR");
    w.statement(1, "SELECT CUST_ID, BALANCE FROM CUSTOMER");
    w.statement(0, "END-EXEC.");
    w.line(' ', 8, "LINKAGE SECTION.");
    w.line(' ', 8, "01  LK-PARM.");
    w.statement(0, "05  LK-LENGTH               PIC S9(4) COMP.");
    w.statement(0, "05  LK-DATA                 PIC X(100).");
  }

  void procedure(ProgramWriter& w, std::uint64_t until) {
    w.line('/', 8, "");
    w.line(' ', 8,
           random_.percent(60) ? "PROCEDURE DIVISION USING LK-PARM."sv : "PROCEDURE DIVISION."sv);
    w.line(' ', 8, "0000-MAIN SECTION.");
    w.line(' ', 8, "0000-START.");
    w.statement(0, "PERFORM 1000-INIT");
    w.statement(0, "PERFORM 2000-PROCESS UNTIL EOF-FLAG = 'Y'");
    w.statement(0, "PERFORM 9000-FINISH");
    w.statement(0, "GOBACK.");
    // Starts at 1 because the fixed main section above uses the prefix 0000.
    std::uint64_t section = 1;
    while (out_.written() < until) {
      if (random_.percent(30)) {
        w.line('/', 8, random_.percent(50) ? ""sv : "NEW PAGE"sv);
      }
      w.commentBlock();
      Text sectionName;
      // Section 1 gives 1000 and section 9 gives 9000; section 10 gives 0000 and section 11 gives
      // 1000 again. The modulo keeps the prefix at four digits, which the substr(0, 4) calls below
      // depend on.
      sectionName.number(section * 1000 % 10000, 4) << "-" << random_.pick(kParagraphWords);
      w.line(' ', 8, (Text() << sectionName.view() << " SECTION.").view());
      std::size_t paragraphs = 1 + random_.below(6);
      // Also stops at the limit between paragraphs, so the overrun is at most about one paragraph
      // plus the exit lines. A section whose header already reaches the limit has just its exit
      // paragraph.
      for (std::size_t p = 0; p < paragraphs && out_.written() < until; ++p) {
        w.maybeComment();
        Text paragraph;
        paragraph << sectionName.view().substr(0, 4) << "-" << random_.pick(kParagraphWords) << "-";
        paragraph.number(p, 2) << ".";
        w.line(' ', 8, paragraph.view());
        std::size_t statements = 3 + random_.below(25);
        for (std::size_t s = 0; s < statements; ++s) {
          w.maybeComment();
          block(w, 0);
        }
        // Many of the statements above carry no period, so this line closes the last sentence
        // before the next paragraph name.
        w.statement(0, "CONTINUE.");
      }
      w.line(' ', 8, (Text() << sectionName.view().substr(0, 4) << "-EXIT.").view());
      w.statement(0, "EXIT.");
      ++section;
    }
  }

  // Builds one statement that fits a single line, from 20 equally likely draws: 15% move a
  // literal, 10% move a field and the other verbs get 5% each. The operands of << are evaluated
  // left to right since C++17, so the picks in one chain happen in a fixed order and the text is
  // the same with any compiler.
  Text simpleStatement() {
    Text t;
    switch (random_.below(20)) {
      case 0:
      case 1:
      case 2:
        t << "MOVE " << random_.pick(kLiterals) << " TO " << random_.pick(kDataNames);
        break;
      case 3:
      case 4:
        t << "MOVE " << random_.pick(kDataNames) << " TO " << random_.pick(kDataNames);
        break;
      case 5:
        t << "ADD 1 TO " << random_.pick(kDataNames);
        break;
      case 6:
        t << "COMPUTE " << random_.pick(kDataNames) << " = " << random_.pick(kDataNames) << " * "
          << random_.pick(kDataNames) << " + 1";
        break;
      case 7:
        t << "PERFORM " << random_.pick(kParagraphWords);
        break;
      case 8:
        t << "DISPLAY " << random_.pick(kLiterals) << " " << random_.pick(kDataNames);
        break;
      case 9:
        t << "READ IN-FILE INTO " << random_.pick(kDataNames);
        break;
      case 10:
        t << "WRITE OUT-REC FROM " << random_.pick(kDataNames);
        break;
      case 11:
        t << "GO TO " << random_.pick(kParagraphWords);
        break;
      case 12:
        t << "SET " << random_.pick(kDataNames) << " TO TRUE";
        break;
      case 13:
        t << "SUBTRACT " << random_.pick(kDataNames) << " FROM " << random_.pick(kDataNames);
        break;
      case 14:
        t << "INITIALIZE " << random_.pick(kDataNames);
        break;
      case 15:
        t << "CALL " << random_.pick(kCallees) << " USING " << random_.pick(kDataNames);
        break;
      case 16:
        t << "ACCEPT WS-DATE FROM DATE";
        break;
      case 17:
        t << "INSPECT " << random_.pick(kDataNames) << " TALLYING SUB-1 FOR ALL SPACES";
        break;
      case 18:
        t << "MULTIPLY WS-RATE BY " << random_.pick(kDataNames);
        break;
      default:
        t << "OPEN INPUT IN-FILE";
        break;
    }
    if (random_.percent(40)) {
      t << ".";
    }
    return t;
  }

  // Writes one statement or a nested construct, calling itself for the inner statements. About two
  // thirds of the draws below the depth limit fall through to simpleStatement(); the ranges of
  // `kind` are the weights in percent, so IF gets 10 and CALL gets 1.
  void block(ProgramWriter& w, std::size_t depth) {
    std::size_t kind = random_.below(100);
    // Ends the recursion: from depth 3 on, a simple statement is written. The draw above is still
    // used up. EVALUATE goes two levels deeper at once, so depth 4 can be reached from depth 2.
    if (depth >= 3) {
      kind = 99;
    }
    if (kind < 10) {
      w.statement(depth, (Text() << "IF " << random_.pick(kConditions)).view());
      std::size_t n = 1 + random_.below(4);
      for (std::size_t i = 0; i < n; ++i) {
        block(w, depth + 1);
      }
      if (random_.percent(50)) {
        w.statement(depth, "ELSE");
        block(w, depth + 1);
      }
      w.statement(depth, random_.percent(70) ? "END-IF"sv : "END-IF."sv);
    } else if (kind < 14) {
      w.statement(depth, "EVALUATE TRUE");
      std::size_t n = 1 + random_.below(4);
      for (std::size_t i = 0; i < n; ++i) {
        w.statement(depth + 1, (Text() << "WHEN " << random_.pick(kConditions)).view());
        // Two levels deeper because the WHEN itself already stands one level inside EVALUATE.
        block(w, depth + 2);
      }
      w.statement(depth + 1, "WHEN OTHER");
      block(w, depth + 2);
      w.statement(depth, "END-EVALUATE");
    } else if (kind < 18) {
      w.statement(depth, "EXEC SQL");
      w.statement(depth + 1, (Text() << "SELECT CUST_NAME, BALANCE").view());
      w.statement(depth + 1, "INTO :HV-CUST-NAME, :HV-BALANCE");
      w.statement(depth + 1, (Text() << "FROM " << random_.pick(kTables)).view());
      w.statement(depth + 1, "WHERE CUST_ID = :HV-CUST-ID");
      w.statement(depth, "END-EXEC");
      w.statement(depth, "IF SQLCODE NOT = ZERO");
      w.statement(depth + 1, "PERFORM 9900-SQL-ERROR");
      w.statement(depth, "END-IF");
    } else if (kind < 21) {
      w.statement(depth, "PERFORM VARYING SUB-1 FROM 1 BY 1");
      w.statement(depth + 2, (Text() << "UNTIL " << random_.pick(kConditions)).view());
      block(w, depth + 1);
      w.statement(depth, "END-PERFORM");
    } else if (kind < 24) {
      w.statement(depth, (Text() << "COMPUTE " << random_.pick(kDataNames) << " ROUNDED =").view());
      w.statement(depth + 2, (Text() << random_.pick(kDataNames) << " * WS-RATE / 100").view());
      w.statement(depth + 2, (Text() << "+ " << random_.pick(kDataNames)).view());
      w.statement(depth + 1, "ON SIZE ERROR PERFORM 9100-OVERFLOW");
      w.statement(depth, "END-COMPUTE");
    } else if (kind < 26) {
      // A literal continued on the next line with '-' in column 7.
      w.statement(depth, "MOVE 'THIS MESSAGE TEXT IS TOO LONG TO FIT ON A SINGLE LINE OF ");
      // statement() writes a blank indicator, so line() is called directly with the same column
      // formula; the two must change together, here and for the 'D' line below. The first half of
      // the literal is 63 characters with its MOVE, more than the 61 columns from column 12, so on
      // a line without a TAB it runs right up to column 72.
      w.line('-', 12 + 4 * std::min<std::size_t>(depth, 6),
             "    'SOURCE SO IT IS CONTINUED' TO WS-MESSAGE");
    } else if (kind < 28) {
      w.line('D', 12 + 4 * std::min<std::size_t>(depth, 6),
             (Text() << "DISPLAY 'TRACE: ' " << random_.pick(kDataNames)).view());
    } else if (kind < 30) {
      w.statement(depth, (Text() << "READ IN-FILE").view());
      w.statement(depth + 1, "AT END SET END-OF-FILE TO TRUE");
      w.statement(depth + 1, (Text() << "NOT AT END ADD 1 TO " << random_.pick(kDataNames)).view());
      w.statement(depth, "END-READ");
    } else if (kind < 32) {
      w.statement(depth, "STRING CUST-NAME DELIMITED BY SPACE");
      w.statement(depth + 3, "' ' DELIMITED BY SIZE");
      w.statement(depth + 3, "INTO OUT-LINE");
      w.statement(depth, "END-STRING");
    } else if (kind < 33) {
      w.statement(depth, (Text() << "CALL " << random_.pick(kCallees) << " USING").view());
      w.statement(depth + 3, "BY REFERENCE LK-PARM");
      w.statement(depth + 3, "BY CONTENT WS-KEY");
      w.statement(depth, "END-CALL");
    } else {
      w.statement(depth, simpleStatement().view());
    }
  }

  Output& out_;
  Random& random_;
};

std::string programName(std::uint64_t index, int width) {
  char name[32];
  // `width` is a minimum, so programName(1, 5) gives P00001 and larger indexes grow longer. The
  // cast matches %llu where std::uint64_t is another type.
  std::snprintf(name, sizeof name, "P%0*llu", width, static_cast<unsigned long long>(index));
  return name;
}

std::uint64_t parseCount(const char* text, const char* what) {
  char* end = nullptr;
  // strtoull reports overflow through errno and does not clear it on success, so an old error
  // would otherwise reject a good number.
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  // end == text catches input without digits, including an empty argument, and the last test
  // catches trailing text such as the M in 10M.
  if (errno != 0 || end == text || *end != '\0') {
    fail(std::string("bad ") + what + ": " + text);
  }
  return value;
}

void makeDirectory(const std::string& dir) {
  std::error_code error;
  // Creates missing parents too. A directory that already exists is not an error, so a corpus can
  // be generated again over an old one.
  std::filesystem::create_directories(dir, error);
  if (error) {
    fail("cannot create directory " + dir + ": " + error.message());
  }
}

// Runs `job(i)` for i in [0, count) on every core; each file has its own seed, so the order in
// which threads finish does not change a byte.
template <typename Job>
void forEachInParallel(std::uint64_t count, Job job) {
  // hardware_concurrency() may return 0 when the number is unknown, so at least one thread is
  // started; the upper limit is 16.
  unsigned threads = std::max(1U, std::min(16U, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([=] {
      // Each thread takes a fixed stride, so no shared counter or lock is needed: with 4 threads,
      // thread 1 handles 1, 5, 9 and so on. Threads beyond `count` find nothing to do.
      for (std::uint64_t i = t; i < count; i += threads) {
        job(i);
      }
    });
  }
  for (auto& thread : pool) {
    // Needed before returning: the callers' jobs refer to their local variables, and destroying a
    // thread that has not been joined ends the process.
    thread.join();
  }
}

// Chooses a width that fits the highest number, so names sort in numeric order: 5 digits up to
// 99999 files, 6 from 100000.
int digitsFor(std::uint64_t count) {
  int width = 1;
  for (std::uint64_t c = count; c >= 10; c /= 10) {
    ++width;
  }
  return std::max(5, width);
}

void generateFiles(const std::string& dir, std::uint64_t count, std::uint64_t totalBytes) {
  makeDirectory(dir);
  int width = digitsFor(count);
  // The test avoids a division by zero; with no files the average is not used.
  double average = count == 0 ? 0.0 : static_cast<double>(totalBytes) / static_cast<double>(count);
  forEachInParallel(count, [&](std::uint64_t i) {
    Random random(seedFor(1, i));
    // Sizes spread from a quarter to about twice the average, as in a real code base.
    double factor = 0.25 + 1.5 * static_cast<double>(random.below(1000001)) / 1e6;
    // The factor above runs from 0.25 to 1.75 and averages 1, so the targets add up to roughly
    // totalBytes. An average of 40000 gives targets from 10000 to 70000.
    auto target = static_cast<std::uint64_t>(average * factor);
    std::string name = programName(i + 1, width);
    Output out(dir + "/" + name + ".CBL");
    ProgramGenerator generator(out, random);
    // The file name keeps all its digits, while the name inside the program is cut to the 8
    // characters that program() accepts.
    generator.program(name.substr(0, 8), target);
  });
}

void generateOne(const std::string& path, std::uint64_t bytes) {
  Output out(path);
  Random random(seedFor(2, 0));
  ProgramGenerator generator(out, random);
  std::uint64_t index = 0;
  while (out.written() < bytes) {
    std::uint64_t left = bytes - out.written();
    // Programs aim at 200000 to 799999 bytes, and the last one at what is left. Its fixed lines
    // may carry the file somewhat past `bytes`; the loop then ends.
    std::uint64_t target = std::min<std::uint64_t>(left, 200000 + random.below(600000));
    // The modulo keeps the number at five digits: after P99999 comes P00000.
    generator.program(programName(++index % 100000, 5), target);
  }
}

void generateSmall(const std::string& dir, std::uint64_t count, std::uint64_t lines) {
  makeDirectory(dir);
  int width = digitsFor(count);
  forEachInParallel(count, [&](std::uint64_t i) {
    Random random(seedFor(3, i));
    std::string name = programName(i + 1, width);
    Output out(dir + "/" + name + ".CBL");
    ProgramGenerator generator(out, random);
    generator.tinyProgram(std::string_view(name).substr(0, 8), lines);
  });
}

// Writes exactly `bytes` bytes; the last copy is cut to fit, so 2.5 MiB from a 1 MiB block takes
// two full copies and a half. `block` must not be empty, or the loop would make no progress.
void repeatBlock(const std::string& path, std::uint64_t bytes, const std::vector<char>& block) {
  Output out(path);
  while (out.written() < bytes) {
    std::uint64_t take = std::min<std::uint64_t>(bytes - out.written(), block.size());
    out.append(std::string_view(block.data(), static_cast<std::size_t>(take)));
  }
}

// Program text with every line end replaced by a space: one endless line.
std::vector<char> noEolBlock() {
  std::vector<char> block;
  Random random(seedFor(4, 0));
  while (block.size() < (1U << 20)) {
    // Elements of a braced list are evaluated in order, so the three picks are drawn in a fixed
    // sequence. None of the pieces contains a line end.
    std::string_view words[] = {
        "MOVE "sv, random.pick(kDataNames), " TO "sv, random.pick(kDataNames),
        ". "sv,    random.pick(kLiterals),  " "sv};
    for (auto w : words) {
      block.insert(block.end(), w.begin(), w.end());
    }
  }
  // The loop adds whole statements and may pass 1 MiB; cutting here can split the last word, which
  // then runs into the MOVE at the start of the next copy.
  block.resize(1U << 20);
  return block;
}

void usage() {
  std::fputs(
      "usage: corpus_gen files DIR COUNT TOTAL_BYTES\n"
      "       corpus_gen one FILE BYTES\n"
      "       corpus_gen small DIR COUNT LINES\n"
      "       corpus_gen noeol|tabs|nulpairs FILE BYTES\n",
      stderr);
  // Status 2 marks a wrong command line, while fail() ends with 1 for bad numbers and file errors.
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage();
  }
  std::string_view mode = argv[1];
  if ((mode == "files" || mode == "small") && argc == 5) {
    // Both numbers are parsed before anything is created, so a mistyped one leaves no directory
    // behind.
    std::uint64_t count = parseCount(argv[3], "COUNT");
    std::uint64_t amount = parseCount(argv[4], mode == "files" ? "TOTAL_BYTES" : "LINES");
    if (mode == "files") {
      generateFiles(argv[2], count, amount);
    } else {
      generateSmall(argv[2], count, amount);
    }
  } else if (argc == 4 &&
             (mode == "one" || mode == "noeol" || mode == "tabs" || mode == "nulpairs")) {
    std::uint64_t bytes = parseCount(argv[3], "BYTES");
    if (mode == "one") {
      generateOne(argv[2], bytes);
    } else if (mode == "noeol") {
      repeatBlock(argv[2], bytes, noEolBlock());
    } else if (mode == "tabs") {
      repeatBlock(argv[2], bytes, std::vector<char>(1U << 20, '\t'));
    } else {
      // Clearing the lowest bit rounds down to even: 7 becomes 6, and 1 becomes 0, an empty file.
      // The block length is even too, so no pair is split where two copies meet.
      repeatBlock(argv[2], bytes & ~std::uint64_t{1}, std::vector<char>(1U << 20, '\0'));
    }
  } else {
    usage();
  }
  return 0;
}
