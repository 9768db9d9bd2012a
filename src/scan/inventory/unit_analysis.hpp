#pragma once

#include "scan/inventory/inventory.hpp"
#include "scan/inventory/inventory_keywords.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// What the line reader hands the analysis: the tokens of the code, outside comments.
enum class TokenKind : std::uint8_t { Word, Literal, Period, OpenParen, CloseParen, Colon, Other };

struct Token {
  TokenKind kind = TokenKind::Other;
  inventory_keywords::Keyword keyword = inventory_keywords::Keyword::None;
  /// A word as written, a literal's text without its quotes; the view lasts for the call.
  std::string_view text;
  std::uint64_t line = 0;
};

/// The statements of a source, read token by token into a SourceInventory: the rules that
/// inventory_reader.hpp states. One pass, with one token of look-ahead held in its state.
class UnitAnalysis {
 public:
  explicit UnitAnalysis(SourceInventory& out) : out_(out) {}

  /// Forgets everything and empties the inventory, keeping its storage.
  void begin();
  void take(const Token& given);
  /// Whether a word that is no keyword, a literal, or any token but a period would change
  /// anything now: amid a statement most do not, and are not handed on.
  [[nodiscard]] bool takesNames() const {
    return skipToPeriod_ || exec_ != ExecMode::None || qualifierNext_ || expect_ != Expect::None ||
           sentenceStart_ || useDebugging_;
  }
  /// Whether `keyword` would change anything now.
  [[nodiscard]] bool takesKeyword(inventory_keywords::Keyword keyword) const {
    return inventory_keywords::actsAmidStatement(keyword) || takesNames() || unstring_ ||
           sortStatement_ || open_.empty();
  }
  /// Whether only a period or a keyword that acts amid a statement would change anything now.
  [[nodiscard]] bool quiet() const {
    return !takesNames() && !unstring_ && !sortStatement_ && !open_.empty();
  }
  /// Closes every unit still open and lays the lists out unit by unit.
  void finish();

 private:
  enum class Expect : std::uint8_t {
    None,
    DivisionWord,       // after IDENTIFICATION, ID, ENVIRONMENT, DATA or PROCEDURE
    UnitName,           // after a unit's header keyword
    EndWhat,            // after END: PROGRAM and the like, DECLARATIVES, or an AT END phrase
    SizeError,          // after SIZE
    WhenOther,          // after WHEN
    NextSentence,       // after NEXT
    GoTargets,          // after GO
    PerformFirst,       // after PERFORM
    PerformAfterName,   // after PERFORM name: TIMES, THRU or the rest
    RangeEnd,           // after THRU in PERFORM, SORT or MERGE
    CallTarget,         // after CALL
    CancelTargets,      // after CANCEL
    EntryName,          // after ENTRY
    AlterNames,         // after ALTER
    SortProcedure,      // after INPUT or OUTPUT in SORT or MERGE
    SortProcedureName,  // after INPUT PROCEDURE or OUTPUT PROCEDURE
    SortAfterName,      // after the first procedure name of SORT or MERGE
    MoveSource,         // after MOVE
    MoveTo,             // the rest of MOVE's source, up to TO
    MoveTargets,        // after MOVE ... TO
    LevelName,          // after a level number
    ValueLiteral,       // after VALUE
    Label,              // after a word that begins a sentence of procedure code
    AfterExit,          // after EXIT: PERFORM, SECTION, PROGRAM or PARAGRAPH
  };
  enum class ExecMode : std::uint8_t { None, Start, Cics, Sql, Other };
  enum class Division : std::uint8_t { None, Data, Procedure };
  enum class Nest : std::uint8_t { If, Evaluate, Perform };

  // A name held across tokens, cut at kHeldName bytes.
  static constexpr std::size_t kHeldName = 64;
  struct HeldName {
    std::array<char, kHeldName> bytes{};
    std::size_t length = 0;
    std::uint64_t line = 0;
    void hold(std::string_view text, std::uint64_t at);
    [[nodiscard]] std::string_view view() const { return {bytes.data(), length}; }
  };

  // A data item given an alphanumeric VALUE literal; `literal` in scratch_.
  struct ValueItem {
    std::uint64_t name = 0;
    std::uint64_t literalHash = 0;
    NameRange literal;
    bool conflicting = false;  // another item of the name has another literal
    bool moved = false;        // something else is moved to it
  };
  struct ProcedureRange {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
  };
  // A unit being read, and where its part of the scratch lists begins.
  struct OpenUnit {
    std::uint32_t index = 0;
    Division division = Division::None;
    bool valuesSorted = false;
    std::size_t valueStart = 0;
    std::size_t referenceStart = 0;
    std::size_t rangeStart = 0;
    std::size_t scratchStart = 0;
    std::size_t callStart = 0;
    std::size_t procedureStart = 0;
    std::uint32_t section = kNoUnit;  // the procedure index of the section being read
    bool exemptNext = false;          // the next procedure name is where control begins
    bool exemptParagraph = false;     // and the paragraph right after that section too
  };

  void takeToken(const Token& token);
  [[nodiscard]] bool takeExpected(const Token& token);
  void takeExec(const Token& token);
  void dispatch(const Token& token);
  void dispatchWord(const Token& token, bool sentenceStart);

  [[nodiscard]] bool counting() const;
  [[nodiscard]] bool inProcedure() const;
  void decide(std::uint64_t count = 1);
  void push(Nest nest);
  void pop(Nest nest);
  void endSentence();

  OpenUnit& ensureUnit(Division division);
  void startUnit(UnitKind kind, std::uint64_t line);
  void endUnit();
  void closeUnit();
  void setDivision(inventory_keywords::Keyword which);

  void addCall(CallKind kind, const Token& token);
  void addEntry(const Token& token);
  void defineProcedure(const HeldName& name, bool section);
  void reference(std::string_view name);
  void referenceRange(std::string_view from, std::string_view to);
  void addValue(std::string_view literal);
  void sortValues(OpenUnit& unit);
  [[nodiscard]] ValueItem* findValue(OpenUnit& unit, std::uint64_t name);
  void assign(std::string_view target);
  void resolveCalls(OpenUnit& unit);
  void markReferences(const OpenUnit& unit);

  SourceInventory& out_;
  std::vector<OpenUnit> open_;
  std::vector<ValueItem> values_;
  std::vector<std::uint64_t> references_;
  std::vector<ProcedureRange> ranges_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byName_;
  std::string scratch_;

  Expect expect_ = Expect::None;
  ExecMode exec_ = ExecMode::None;
  bool sentenceStart_ = true;
  bool skipToPeriod_ = false;  // COPY or REPLACE: its text is no code of this source
  bool qualifierNext_ = false;
  bool unstring_ = false;
  bool sortStatement_ = false;
  bool useSentence_ = false;
  bool useDebugging_ = false;
  bool countsEnd_ = false;
  inventory_keywords::Keyword pendingDivision_ = inventory_keywords::Keyword::None;
  std::uint64_t goTargets_ = 0;
  bool rangeCountsThru_ = false;
  HeldName held_;
  // MOVE
  bool moveLiteral_ = false;
  std::uint64_t moveLiteralHash_ = 0;
  std::size_t moveTokens_ = 0;
  std::size_t parenDepth_ = 0;
  // The data entry being read.
  unsigned level_ = 0;
  HeldName itemName_;
  // EXEC
  inventory_keywords::Keyword cicsCommand_ = inventory_keywords::Keyword::None;
  bool execFirst_ = false;
  enum class ExecWant : std::uint8_t { None, Paren, Target, HostTarget } execWant_ = ExecWant::None;
  // Nesting of IF, EVALUATE and inline PERFORM; deeper than the array, only counted.
  static constexpr std::size_t kNestLimit = 128;
  std::array<Nest, kNestLimit> nests_{};
  std::size_t depth_ = 0;
};

/// The hash the inventory matches names by: ASCII letters in either case hash alike.
[[nodiscard]] std::uint64_t nameHash(std::string_view name);

}  // namespace loctaly::scan
