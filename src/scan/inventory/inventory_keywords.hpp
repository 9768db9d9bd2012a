#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The reserved words the inventory reads, found by one hash of a word's first 16 bytes folded
// to lower case and one probe or two of a small table: a word is looked up once, whatever the
// state it meets.

namespace loctaly::scan::inventory_keywords {

enum class Keyword : std::uint8_t {
  None,
  // Structure
  Identification,
  Id,
  Environment,
  Data,
  Procedure,
  Division,
  Section,
  ProgramId,
  FunctionId,
  ClassId,
  MethodId,
  Program,
  Function,
  Method,
  Class,
  End,
  Declaratives,
  Value,
  Values,
  Is,
  Are,
  Filler,
  Exec,
  Execute,
  EndExec,
  Cics,
  Sql,
  Link,
  Xctl,
  Transid,
  Copy,
  Replace,
  // Verbs and the words that end a list of operands
  Accept,
  Add,
  Allocate,
  Alter,
  Call,
  Cancel,
  Close,
  Commit,
  Compute,
  Continue,
  Delete,
  Display,
  Divide,
  Else,
  Entry,
  Evaluate,
  Exit,
  Free,
  Generate,
  Go,
  Goback,
  If,
  Initialize,
  Initiate,
  Inspect,
  Invoke,
  Json,
  Merge,
  Move,
  Multiply,
  Open,
  Perform,
  Raise,
  Read,
  Ready,
  Release,
  Reset,
  Resume,
  Return,
  Rewrite,
  Rollback,
  Search,
  Set,
  Sort,
  Start,
  Stop,
  String,
  Subtract,
  Suppress,
  Terminate,
  Unlock,
  Unstring,
  Use,
  Validate,
  Write,
  Xml,
  Eject,
  Skip1,
  Skip2,
  Skip3,
  Title,
  // Scope terminators the inventory tells apart; every other END-... is Terminator
  EndIf,
  EndEvaluate,
  EndPerform,
  Terminator,
  // Phrases
  When,
  Other,
  Until,
  Varying,
  And,
  Or,
  At,
  Not,
  On,
  Invalid,
  Size,
  Error,
  Overflow,
  Exception,
  Depending,
  To,
  Thru,
  Through,
  Proceed,
  Times,
  With,
  Test,
  Forever,
  Next,
  Sentence,
  Input,
  Output,
  Of,
  In,
  Into,
  Delimited,
  Debugging,
  Corresponding,
  Corr,
  All,
  Using,
};

/// Whether `keyword` begins a statement: a verb, or a compiler-directing word.
[[nodiscard]] constexpr bool beginsStatement(Keyword keyword) {
  return keyword >= Keyword::Accept && keyword <= Keyword::Title;
}

/// Whether the inventory acts on `keyword` where it stands amid a statement, expecting nothing:
/// every other keyword only ends the operands of what came before, or is read after another.
[[nodiscard]] constexpr bool actsAmidStatement(Keyword keyword) {
  switch (keyword) {
    case Keyword::Identification:
    case Keyword::Id:
    case Keyword::Environment:
    case Keyword::Data:
    case Keyword::Procedure:
    case Keyword::ProgramId:
    case Keyword::FunctionId:
    case Keyword::ClassId:
    case Keyword::MethodId:
    case Keyword::End:
    case Keyword::Exec:
    case Keyword::Execute:
    case Keyword::Copy:
    case Keyword::Replace:
    case Keyword::Value:
    case Keyword::Values:
    case Keyword::If:
    case Keyword::Evaluate:
    case Keyword::EndIf:
    case Keyword::EndEvaluate:
    case Keyword::EndPerform:
    case Keyword::When:
    case Keyword::Until:
    case Keyword::Invalid:
    case Keyword::Overflow:
    case Keyword::Exception:
    case Keyword::And:
    case Keyword::Or:
    case Keyword::Size:
    case Keyword::Go:
    case Keyword::Perform:
    case Keyword::Alter:
    case Keyword::Next:
    case Keyword::Call:
    case Keyword::Cancel:
    case Keyword::Entry:
    case Keyword::Move:
    case Keyword::Sort:
    case Keyword::Merge:
    case Keyword::Input:
    case Keyword::Output:
    case Keyword::Use:
    case Keyword::Debugging:
    case Keyword::Unstring:
    case Keyword::Into:
    case Keyword::Exit:
      return true;
    default:
      return false;
  }
}

/// Whether `keyword` is a word only EXEC CICS reserves: in COBOL text it may name data.
[[nodiscard]] constexpr bool cicsOnly(Keyword keyword) {
  return keyword == Keyword::Cics || keyword == Keyword::Sql || keyword == Keyword::Link ||
         keyword == Keyword::Xctl || keyword == Keyword::Transid;
}

namespace detail {

struct Spelling {
  std::string_view word;
  Keyword keyword;
};

inline constexpr auto kSpellings = std::to_array<Spelling>({
    {"identification", Keyword::Identification},
    {"id", Keyword::Id},
    {"environment", Keyword::Environment},
    {"data", Keyword::Data},
    {"procedure", Keyword::Procedure},
    {"division", Keyword::Division},
    {"section", Keyword::Section},
    {"program-id", Keyword::ProgramId},
    {"function-id", Keyword::FunctionId},
    {"class-id", Keyword::ClassId},
    {"method-id", Keyword::MethodId},
    {"program", Keyword::Program},
    {"function", Keyword::Function},
    {"method", Keyword::Method},
    {"class", Keyword::Class},
    {"end", Keyword::End},
    {"declaratives", Keyword::Declaratives},
    {"value", Keyword::Value},
    {"values", Keyword::Values},
    {"is", Keyword::Is},
    {"are", Keyword::Are},
    {"filler", Keyword::Filler},
    {"exec", Keyword::Exec},
    {"execute", Keyword::Execute},
    {"end-exec", Keyword::EndExec},
    {"cics", Keyword::Cics},
    {"sql", Keyword::Sql},
    {"link", Keyword::Link},
    {"xctl", Keyword::Xctl},
    {"transid", Keyword::Transid},
    {"copy", Keyword::Copy},
    {"replace", Keyword::Replace},
    {"accept", Keyword::Accept},
    {"add", Keyword::Add},
    {"allocate", Keyword::Allocate},
    {"alter", Keyword::Alter},
    {"call", Keyword::Call},
    {"cancel", Keyword::Cancel},
    {"close", Keyword::Close},
    {"commit", Keyword::Commit},
    {"compute", Keyword::Compute},
    {"continue", Keyword::Continue},
    {"delete", Keyword::Delete},
    {"display", Keyword::Display},
    {"divide", Keyword::Divide},
    {"else", Keyword::Else},
    {"entry", Keyword::Entry},
    {"evaluate", Keyword::Evaluate},
    {"exit", Keyword::Exit},
    {"free", Keyword::Free},
    {"generate", Keyword::Generate},
    {"go", Keyword::Go},
    {"goback", Keyword::Goback},
    {"if", Keyword::If},
    {"initialize", Keyword::Initialize},
    {"initiate", Keyword::Initiate},
    {"inspect", Keyword::Inspect},
    {"invoke", Keyword::Invoke},
    {"json", Keyword::Json},
    {"merge", Keyword::Merge},
    {"move", Keyword::Move},
    {"multiply", Keyword::Multiply},
    {"open", Keyword::Open},
    {"perform", Keyword::Perform},
    {"raise", Keyword::Raise},
    {"read", Keyword::Read},
    {"ready", Keyword::Ready},
    {"release", Keyword::Release},
    {"reset", Keyword::Reset},
    {"resume", Keyword::Resume},
    {"return", Keyword::Return},
    {"rewrite", Keyword::Rewrite},
    {"rollback", Keyword::Rollback},
    {"search", Keyword::Search},
    {"set", Keyword::Set},
    {"sort", Keyword::Sort},
    {"start", Keyword::Start},
    {"stop", Keyword::Stop},
    {"string", Keyword::String},
    {"subtract", Keyword::Subtract},
    {"suppress", Keyword::Suppress},
    {"terminate", Keyword::Terminate},
    {"unlock", Keyword::Unlock},
    {"unstring", Keyword::Unstring},
    {"use", Keyword::Use},
    {"validate", Keyword::Validate},
    {"write", Keyword::Write},
    {"xml", Keyword::Xml},
    {"eject", Keyword::Eject},
    {"skip1", Keyword::Skip1},
    {"skip2", Keyword::Skip2},
    {"skip3", Keyword::Skip3},
    {"title", Keyword::Title},
    {"end-if", Keyword::EndIf},
    {"end-evaluate", Keyword::EndEvaluate},
    {"end-perform", Keyword::EndPerform},
    {"when", Keyword::When},
    {"other", Keyword::Other},
    {"until", Keyword::Until},
    {"varying", Keyword::Varying},
    {"and", Keyword::And},
    {"or", Keyword::Or},
    {"at", Keyword::At},
    {"not", Keyword::Not},
    {"on", Keyword::On},
    {"invalid", Keyword::Invalid},
    {"size", Keyword::Size},
    {"error", Keyword::Error},
    {"overflow", Keyword::Overflow},
    {"exception", Keyword::Exception},
    {"depending", Keyword::Depending},
    {"to", Keyword::To},
    {"thru", Keyword::Thru},
    {"through", Keyword::Through},
    {"proceed", Keyword::Proceed},
    {"times", Keyword::Times},
    {"with", Keyword::With},
    {"test", Keyword::Test},
    {"forever", Keyword::Forever},
    {"next", Keyword::Next},
    {"sentence", Keyword::Sentence},
    {"input", Keyword::Input},
    {"output", Keyword::Output},
    {"of", Keyword::Of},
    {"in", Keyword::In},
    {"into", Keyword::Into},
    {"delimited", Keyword::Delimited},
    {"debugging", Keyword::Debugging},
    {"corresponding", Keyword::Corresponding},
    {"corr", Keyword::Corr},
    {"all", Keyword::All},
    {"using", Keyword::Using},
});

/// The longest keyword: longer words are never looked up.
inline constexpr std::size_t kLongest = 16;
inline constexpr std::size_t kSlotBits = 9;
inline constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

struct Slot {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  std::uint8_t length = 0;  // 0: empty
  Keyword keyword = Keyword::None;
};

// The word's bytes, each with bit 0x20 set: letters fold to lower case, and digits, '-' and '_'
// (already set, or 0x7F) stay apart from them.
constexpr void foldedKey(std::string_view word, std::uint64_t& head, std::uint64_t& tail) {
  std::array<unsigned char, kLongest> bytes{};
  for (std::size_t i = 0; i < word.size() && i < kLongest; ++i) {
    bytes[i] = static_cast<unsigned char>(word[i] | 0x20);
  }
  std::array<unsigned char, 8> half{};
  for (std::size_t i = 0; i < 8; ++i) {
    half[i] = bytes[i];
  }
  head = std::bit_cast<std::uint64_t>(half);
  for (std::size_t i = 0; i < 8; ++i) {
    half[i] = bytes[8 + i];
  }
  tail = std::bit_cast<std::uint64_t>(half);
}

// Where byte i of eight in memory lies in a 64-bit value.
constexpr unsigned shiftOf(std::size_t i) {
  return static_cast<unsigned>(std::endian::native == std::endian::little ? i * 8 : 56 - i * 8);
}

constexpr std::size_t slotOf(std::uint64_t head, std::uint64_t tail, std::size_t length) {
  const std::uint64_t mixed =
      (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ (length << 7);
  return static_cast<std::size_t>(mixed >> (64 - kSlotBits));
}

inline constexpr auto kTable = [] {
  std::array<Slot, kSlots> table{};
  for (const Spelling& spelling : kSpellings) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    foldedKey(spelling.word, head, tail);
    std::size_t slot = slotOf(head, tail, spelling.word.size());
    while (table[slot].length != 0) {
      slot = (slot + 1) % kSlots;
    }
    table[slot] =
        Slot{head, tail, static_cast<std::uint8_t>(spelling.word.size()), spelling.keyword};
  }
  return table;
}();

}  // namespace detail

/// The keyword whose folded key (see foldedKey) is `head`, `tail` and whose length is `length`,
/// or None.
[[nodiscard]] inline Keyword keywordOfKey(std::uint64_t head, std::uint64_t tail,
                                          std::size_t length) {
  std::size_t slot = detail::slotOf(head, tail, length);
  for (;;) {
    const detail::Slot& entry = detail::kTable[slot];
    if (entry.length == 0) {
      return Keyword::None;
    }
    if (entry.head == head && entry.tail == tail && entry.length == length) {
      return entry.keyword;
    }
    slot = (slot + 1) % detail::kSlots;
  }
}

/// The keyword `word` spells in any ASCII case, or None.
[[nodiscard]] inline Keyword keywordOf(std::string_view word) {
  if (word.empty() || word.size() > detail::kLongest) {
    return Keyword::None;
  }
  // Built in registers, in memory order as the table's keys: a copy through memory would be
  // stored a byte at a time and loaded eight at a time, which stalls the load.
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  const std::size_t headBytes = word.size() < 8 ? word.size() : 8;
  for (std::size_t i = 0; i < headBytes; ++i) {
    head |= std::uint64_t{static_cast<unsigned char>(word[i] | 0x20)} << detail::shiftOf(i);
  }
  for (std::size_t i = 8; i < word.size(); ++i) {
    tail |= std::uint64_t{static_cast<unsigned char>(word[i] | 0x20)} << detail::shiftOf(i - 8);
  }
  return keywordOfKey(head, tail, word.size());
}

/// The same for a word with 16 readable bytes from its first: they are loaded at once.
[[nodiscard]] inline Keyword keywordOfPadded(std::string_view word) {
  if (word.empty() || word.size() > detail::kLongest) {
    return Keyword::None;
  }
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  std::memcpy(&head, word.data(), sizeof(head));
  std::memcpy(&tail, word.data() + sizeof(head), sizeof(tail));
  // The word's bytes, in memory order, each with bit 0x20 set as foldedKey sets it; the bytes
  // past its end cleared, as foldedKey leaves them.
  const auto firstBytes = [](std::size_t bytes) {
    if (bytes >= 8) {
      return ~std::uint64_t{0};
    }
    if (bytes == 0) {
      return std::uint64_t{0};
    }
    return std::endian::native == std::endian::little ? (std::uint64_t{1} << (bytes * 8)) - 1
                                                      : ~std::uint64_t{0} << (64 - bytes * 8);
  };
  const std::size_t length = word.size();
  head = (head | 0x2020202020202020ULL) & firstBytes(length);
  tail = (tail | 0x2020202020202020ULL) & firstBytes(length > 8 ? length - 8 : 0);
  return keywordOfKey(head, tail, length);
}

}  // namespace loctaly::scan::inventory_keywords
