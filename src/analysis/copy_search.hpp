#pragma once

#include "analysis/measure_file.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loctaly::analysis {

/// Finds the copy statements in the text of a file's code lines, as the lines come, and hands
/// each on to a sink: `COPY name [OF|IN library]` and `EXEC SQL INCLUDE name` (but SQLCA and
/// SQLDA, which the precompiler supplies), each word on the same line or a later one. A name is
/// a word, up to a space, comma, semicolon or period, or the text between quotes (' or "), up to
/// the end of the line when the quote is not closed. Keywords are written as `keywords` says.
/// Text in quotes and text after "*>" are no words. A statement is handed on once the word after
/// its name is read (or its library's, after OF or IN), or at a period, or at the end.
/// REPLACING after a statement takes everything up to the next period that a space or the end
/// of its line follows.
class CopySearch {
 public:
  /// `inProcedure`, when given, tells whether the scan has passed a PROCEDURE DIVISION header;
  /// each statement handed on says what it told when the statement was handed.
  CopySearch(CopySink& sink, KeywordCase keywords, const bool* inProcedure = nullptr)
      : sink_(sink), keywords_(keywords), inProcedure_(inProcedure) {}

  /// Whether a statement begun on an earlier line waits for more words: the next lines must be
  /// read even when they name neither COPY nor EXEC.
  [[nodiscard]] bool pending() const { return state_ != State::Idle; }

  /// Reads one line, numbered `number` (from 1): its text in pieces, in order, then its end.
  void beginLine(std::uint64_t number) { line_ = number; }
  void feed(std::string_view text);
  void endLine();
  /// The end of the file: a statement that waits for the word after its name is handed on.
  void finish();

  /// A whole line at once.
  void searchLine(std::uint64_t number, std::string_view text) {
    beginLine(number);
    feed(text);
    endLine();
  }

  /// A whole line, read from `from` on, where the caller knows that the text before holds no
  /// keyword, quote or '*', and that none after `quietFrom` begins a statement: the reading
  /// stops there once no statement waits.
  void searchLinePart(std::uint64_t number, std::string_view text, std::size_t from,
                      std::size_t quietFrom);

 private:
  enum class State {
    Idle,       // between statements
    Copy,       // after COPY: the name comes next
    Name,       // after the name: OF or IN, or the statement is complete
    Library,    // after OF or IN: the library comes next
    Done,       // handed on: REPLACING may follow
    Replacing,  // skipping to the period that ends the statement
    Exec,       // after EXEC: SQL
    Sql,        // after EXEC SQL: INCLUDE
    Include,    // after EXEC SQL INCLUDE: the name
  };

  // A word or a quoted name being read, cut to kCopyNameLength bytes.
  struct Text {
    std::array<char, kCopyNameLength> bytes{};
    std::size_t stored = 0;
    std::size_t length = 0;  // uncut

    void clear() { stored = length = 0; }
    void add(char c) {
      if (stored < bytes.size()) {
        bytes[stored++] = c;
      }
      ++length;
    }
    [[nodiscard]] std::string_view view() const { return {bytes.data(), stored}; }
  };

  void take(char c);
  void addToWord(char c);
  void takeQuoted(char c);
  void closeQuote();
  void endWord();
  void word(const Text& word);
  void afterStatement(const Text& word);
  // A name or a library, a word or quoted, where the statement expects one.
  void value(const Text& text);
  void period();
  void hand(std::string_view library, bool libraryCut = false);
  [[nodiscard]] bool is(const Text& word, std::string_view keyword) const;
  [[nodiscard]] bool expectsValue() const {
    return state_ == State::Copy || state_ == State::Library || state_ == State::Include;
  }

  CopySink& sink_;
  KeywordCase keywords_;
  const bool* inProcedure_;
  State state_ = State::Idle;
  std::uint64_t line_ = 0;
  // Within the line.
  bool inWord_ = false;
  char quote_ = 0;            // the quote of the literal being read, or 0
  bool closing_ = false;      // its quote was read: it closes unless another follows at once
  bool quotedName_ = false;   // that literal is a name
  bool star_ = false;         // a '*' was read, and may begin "*>"
  bool lineOver_ = false;     // "*>" was read
  bool afterPeriod_ = false;  // the last byte was a period, while replacing
  std::uint64_t wordLine_ = 0;
  Text word_;
  // The statement.
  Text name_;
  std::uint64_t nameLine_ = 0;
};

}  // namespace loctaly::analysis
