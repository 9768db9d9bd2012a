/*
 * Recognises copy statements byte by byte, in two layers. The lower one turns bytes into words,
 * quoted names and periods, and settles its flags at the end of each line. The upper one moves
 * `state_`, which lasts from line to line, so that a statement may span several. A complete
 * statement goes through `hand` to the sink. The calls for a line are `beginLine`, its text, then
 * `endLine`; `finish` comes after the last line.
 */
#include "analysis/copy_search.hpp"

#include <algorithm>
#include <string_view>

namespace loctaly::analysis {

namespace {

constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// `upper` must hold no lower-case letter, since only `text` is folded.
bool equalsIgnoringCase(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         std::equal(upper.begin(), upper.end(), text.begin(),
                    [](char u, char c) { return upperCase(c) == u; });
}

// The areas the SQL precompiler supplies itself: no copybook holds them.
bool suppliedByPrecompiler(std::string_view name) {
  return equalsIgnoringCase(name, "SQLCA") || equalsIgnoringCase(name, "SQLDA");
}

}  // namespace

void CopySearch::feed(std::string_view text) {
  for (const char c : text) {
    if (lineOver_) {
      return;
    }
    if (quote_ != 0) {
      takeQuoted(c);
    } else {
      take(c);
    }
  }
}

void CopySearch::searchLinePart(std::uint64_t number, std::string_view text, std::size_t from,
                                std::size_t quietFrom) {
  beginLine(number);
  for (std::size_t at = from; at < text.size() && !lineOver_; ++at) {
    // `quietFrom` may fall right behind the last letter of COPY, when the word is still open and
    // the state still Idle. Without the test of `inWord_` the reading would stop there and miss
    // the name.
    if (at >= quietFrom && state_ == State::Idle && !inWord_ && quote_ == 0 && !star_) {
      break;
    }
    if (quote_ != 0) {
      takeQuoted(text[at]);
    } else {
      take(text[at]);
    }
  }
  endLine();
}

void CopySearch::take(char c) {
  // A '*' is held back for one byte: before '>' it ends the line's text, otherwise it joins the
  // word, so A*B is one word of three bytes.
  if (star_) {
    star_ = false;
    if (c == '>') {
      endWord();
      lineOver_ = true;
      return;
    }
    addToWord('*');
  }
  // While replacing, the period in 1.5 ends nothing: the 5 clears the flag and the skipping goes
  // on.
  if (afterPeriod_) {
    afterPeriod_ = false;
    if (c == ' ' || c == ',' || c == ';') {
      state_ = State::Idle;
    }
  }
  switch (c) {
    case '*':
      star_ = true;
      return;
    case '\'':
    case '"':
      // The word before the quote ends first, as it may be the keyword that makes the literal a
      // name: in COPY'ABC' the state becomes Copy here.
      endWord();
      quote_ = c;
      quotedName_ = expectsValue();
      word_.clear();
      wordLine_ = line_;
      return;
    case ' ':
    case ',':
    case ';':
      endWord();
      return;
    case '.':
      endWord();
      period();
      return;
    default:
      addToWord(c);
      return;
  }
}

void CopySearch::addToWord(char c) {
  if (!inWord_) {
    inWord_ = true;
    word_.clear();
    wordLine_ = line_;
  }
  word_.add(c);
}

void CopySearch::takeQuoted(char c) {
  if (closing_) {
    closing_ = false;
    if (c != quote_) {
      // The literal ended one byte earlier, so this byte is read as ordinary text; a period right
      // behind a name still ends the statement.
      closeQuote();
      take(c);
      return;
    }
    // A doubled quote is one quote of the literal's text.
  } else if (c == quote_) {
    closing_ = true;
    return;
  }
  if (quotedName_) {
    word_.add(c);
  }
}

void CopySearch::closeQuote() {
  quote_ = 0;
  if (quotedName_) {
    quotedName_ = false;
    value(word_);
  }
}

void CopySearch::endLine() {
  if (star_) {
    star_ = false;
    addToWord('*');
  }
  // Comes before the test of `quote_`, which is still set here: a name closed by the line's last
  // byte would otherwise lose its trailing spaces as if left open.
  if (closing_) {
    closing_ = false;
    closeQuote();
  }
  if (quote_ != 0) {
    quote_ = 0;
    if (quotedName_) {
      // Left open, the name runs to the end of the line, without the spaces there.
      quotedName_ = false;
      while (word_.stored > 0 && word_.bytes[word_.stored - 1] == ' ') {
        --word_.stored;
      }
      word_.length = word_.stored;
      value(word_);
    }
  }
  endWord();
  if (afterPeriod_) {
    afterPeriod_ = false;
    state_ = State::Idle;
  }
  lineOver_ = false;
}

void CopySearch::finish() {
  endLine();
  // A COPY still without a name is dropped.
  if (state_ == State::Name || state_ == State::Library) {
    hand({});
  }
  state_ = State::Idle;
}

void CopySearch::endWord() {
  if (inWord_) {
    inWord_ = false;
    word(word_);
  }
}

void CopySearch::word(const Text& word) {
  switch (state_) {
    case State::Idle:
      if (is(word, "COPY")) {
        state_ = State::Copy;
      } else if (is(word, "EXEC")) {
        state_ = State::Exec;
      }
      return;
    case State::Copy:
    case State::Library:
    case State::Include:
      value(word);
      return;
    case State::Name:
      if (is(word, "OF") || is(word, "IN")) {
        state_ = State::Library;
        return;
      }
      // The word that completes one statement may begin the next: COPY A COPY B hands on A, then
      // reads the second COPY afresh.
      hand({});
      afterStatement(word);
      return;
    case State::Done:
      afterStatement(word);
      return;
    case State::Replacing:
      return;
    case State::Exec:
      if (is(word, "SQL")) {
        state_ = State::Sql;
      } else {
        // Set before the word is read again, or the call would recurse without end.
        state_ = State::Idle;
        this->word(word);
      }
      return;
    case State::Sql:
      state_ = is(word, "INCLUDE") ? State::Include : State::Idle;
      return;
  }
}

void CopySearch::afterStatement(const Text& word) {
  if (is(word, "REPLACING")) {
    state_ = State::Replacing;
    return;
  }
  state_ = State::Idle;
  this->word(word);
}

void CopySearch::value(const Text& text) {
  switch (state_) {
    case State::Copy:
      // Only an empty literal has length 0; it names nothing, so the statement is dropped.
      if (text.length == 0) {
        state_ = State::Idle;
        return;
      }
      name_ = text;
      nameLine_ = wordLine_;
      state_ = State::Name;
      return;
    case State::Library:
      hand(text.view(), text.length > text.stored);
      state_ = State::Done;
      return;
    case State::Include:
      if (text.length != 0 && !suppliedByPrecompiler(text.view())) {
        name_ = text;
        nameLine_ = wordLine_;
        hand({});
      }
      state_ = State::Idle;
      return;
    default:
      return;
  }
}

void CopySearch::period() {
  switch (state_) {
    case State::Name:
    case State::Library:  // OF with no library after it: the name stands alone
      hand({});
      state_ = State::Idle;
      return;
    case State::Replacing:
      afterPeriod_ = true;
      return;
    default:
      state_ = State::Idle;
      return;
  }
}

// The line reported is where the name began, which may be later than that of COPY.
void CopySearch::hand(std::string_view library, bool libraryCut) {
  sink_.copied(CopyStatement{name_.view(), library, nameLine_,
                             inProcedure_ != nullptr && *inProcedure_,
                             libraryCut || name_.length > name_.stored});
}

bool CopySearch::is(const Text& word, std::string_view keyword) const {
  // The uncut length is compared, so a word cut in storage cannot match by its first bytes.
  if (word.length != keyword.size()) {
    return false;
  }
  if (keywords_ == KeywordCase::UpperOnly) {
    return word.view() == keyword;
  }
  return equalsIgnoringCase(word.view(), keyword);
}

}  // namespace loctaly::analysis
