/*
 * Reads classified tokens one at a time and fills the inventory's units, calls, entries, figures
 * and procedure references as it goes. take() passes a token to takeToken(), which offers it in a
 * fixed order to the COPY and REPLACE skip, the EXEC reader, the qualifier skip and the state in
 * expect_; what none of them consumes goes to dispatch(). dispatchWord() reacts to a word mostly
 * by setting expect_, and takeExpected() then judges the token after it. A period that reaches
 * dispatch() resets what belongs to one sentence, while the stack of open units outlives it.
 */
#include "scan/inventory/unit_analysis.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loctaly::scan {

using inventory_keywords::beginsStatement;
using inventory_keywords::Keyword;

namespace {

// True for keywords as well as names, for places where a reserved word may stand as a name.
bool isWord(const Token& token) {
  return token.kind == TokenKind::Word;
}
// A word that is no keyword. Digits count too: the 3 of `PERFORM 3 TIMES` passes, which is why
// PerformAfterName has to look for TIMES.
bool isName(const Token& token) {
  return token.kind == TokenKind::Word && token.keyword == Keyword::None;
}
bool is(const Token& token, Keyword keyword) {
  return token.kind == TokenKind::Word && token.keyword == keyword;
}

// A level number: one or two digits, 1 to 49, 66, 77 or 88; 0 for any other word.
unsigned levelOf(std::string_view word) {
  // Two digits at most: "05" gives 5, while "005" gives 0 and is no level number.
  if (word.empty() || word.size() > 2) {
    return 0;
  }
  unsigned level = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') {
      return 0;
    }
    level = level * 10 + static_cast<unsigned>(c - '0');
  }
  return (level >= 1 && level <= 49) || level == 66 || level == 77 || level == 88 ? level : 0;
}

}  // namespace

// FNV-1a in 64 bits, with a to z folded to upper case first, so that names differing just in case
// hash alike. Names and MOVE literals are compared through it.
std::uint64_t nameHash(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : name) {
    const auto byte = static_cast<unsigned>(static_cast<unsigned char>(c));
    // The subtraction is unsigned, so one comparison checks both ends of a to z: 'c' gives 99 - 97
    // = 2 and becomes 67, 'C'; 'A' gives 65 - 97, which wraps to a huge value, and stays as it is.
    hash = (hash ^ (byte - 'a' < 26U ? byte - 0x20U : byte)) * 0x100000001B3ULL;
  }
  return hash;
}

// Copies the text, since a held name is used after later tokens have been read. What exceeds the
// size of `bytes` is cut off.
void UnitAnalysis::HeldName::hold(std::string_view text, std::uint64_t at) {
  length = std::min(text.size(), bytes.size());
  std::copy_n(text.data(), length, bytes.begin());
  line = at;
}

// Makes the object ready for another source. Fields left out here, such as goTargets_,
// pendingDivision_ or execWant_, are written on the way into the state that reads them; a new
// field without that property has to be reset here.
void UnitAnalysis::begin() {
  out_.clear();
  open_.clear();
  values_.clear();
  references_.clear();
  ranges_.clear();
  scratch_.clear();
  expect_ = Expect::None;
  exec_ = ExecMode::None;
  sentenceStart_ = true;
  skipToPeriod_ = qualifierNext_ = unstring_ = sortStatement_ = false;
  useSentence_ = useDebugging_ = false;
  parenDepth_ = 0;
  level_ = 0;
  depth_ = 0;
}

// Asks the innermost open unit alone: a nested unit still in its DATA DIVISION is not in procedure
// code, whatever the unit around it has reached.
bool UnitAnalysis::inProcedure() const {
  return !open_.empty() && open_.back().division == Division::Procedure;
}

// False from a USE to the period that ends its sentence, since words such as EXCEPTION there name
// a condition and are no branch.
bool UnitAnalysis::counting() const {
  return inProcedure() && !useSentence_;
}

// Does nothing outside counted code, so callers need not check that a unit is open. The count goes
// to the innermost unit, not to those around it.
void UnitAnalysis::decide(std::uint64_t count) {
  if (counting()) {
    out_.units[open_.back().index].figures.decisions += count;
  }
}

void UnitAnalysis::push(Nest nest) {
  if (!inProcedure()) {
    return;
  }
  // Kinds are recorded for the first kNestLimit levels, but depth_ goes on counting past them, so
  // maxNesting stays exact for deeper code.
  if (depth_ < kNestLimit) {
    nests_[depth_] = nest;
  }
  ++depth_;
  UnitFigures& figures = out_.units[open_.back().index].figures;
  figures.maxNesting = std::max<std::uint64_t>(figures.maxNesting, depth_);
}

void UnitAnalysis::pop(Nest nest) {
  // A terminator closes the innermost open statement of its kind, and whatever was left open
  // inside it.
  for (std::size_t at = std::min(depth_, kNestLimit); at > 0; --at) {
    // With IF, PERFORM, IF open, depth_ is 3; END-PERFORM matches at 2 and leaves depth_ at 1,
    // closing the inner IF with it.
    if (nests_[at - 1] == nest) {
      depth_ = at - 1;
      return;
    }
  }
  // No recorded level matched. Past the limit the kinds are unknown, so the terminator is taken to
  // close one unrecorded level; within the limit a stray terminator changes nothing.
  if (depth_ > kNestLimit) {
    --depth_;
  }
}

// Runs at each period dispatch() sees. Clearing level_ keeps a later VALUE from being credited to
// the data item before it, and clearing depth_ closes the statements still open.
void UnitAnalysis::endSentence() {
  expect_ = Expect::None;
  sentenceStart_ = true;
  qualifierNext_ = unstring_ = sortStatement_ = false;
  useSentence_ = useDebugging_ = false;
  parenDepth_ = 0;
  level_ = 0;
  depth_ = 0;
}

// Words that cicsOnly() accepts are keywords just within an EXEC block. Elsewhere they lose their
// keyword here, so that isName() takes them and they can serve as data or procedure names.
void UnitAnalysis::take(const Token& given) {
  // Copied only to change: a copy as a whole would load the token the caller has just stored
  // field by field, and wait for the stores.
  if (exec_ == ExecMode::None && inventory_keywords::cicsOnly(given.keyword)) {
    Token token = given;
    token.keyword = Keyword::None;
    takeToken(token);
    return;
  }
  takeToken(given);
}

// The order of these checks matters: skipped text and EXEC blocks must not touch expect_ or the
// sentence state, which go on afterwards where they stood.
void UnitAnalysis::takeToken(const Token& token) {
  if (skipToPeriod_) {
    // The period ends the COPY or REPLACE statement, not the sentence around it.
    skipToPeriod_ = token.kind != TokenKind::Period;
    return;
  }
  if (exec_ != ExecMode::None) {
    takeExec(token);
    return;
  }
  // The name after OF or IN is dropped while expect_ is kept, so `GO TO A OF S B` yields the
  // targets A and B but not S. Anything other than a name cancels the wait and is read normally.
  if (qualifierNext_ && isName(token)) {
    qualifierNext_ = false;
    return;
  }
  qualifierNext_ = false;
  // A false result leaves expect_ at None and hands the same token on, so the word that ends one
  // construct can begin the next.
  if (expect_ != Expect::None && takeExpected(token)) {
    return;
  }
  dispatch(token);
}

void UnitAnalysis::dispatch(const Token& token) {
  const bool sentenceStart = sentenceStart_;
  // Cleared before the switch, because endSentence() sets it again for a period. Literals and
  // parentheses are ignored here but still end the start of the sentence.
  sentenceStart_ = false;
  switch (token.kind) {
    case TokenKind::Word:
      dispatchWord(token, sentenceStart);
      return;
    case TokenKind::Period:
      endSentence();
      return;
    default:
      return;
  }
}

void UnitAnalysis::dispatchWord(const Token& token, bool sentenceStart) {
  const Keyword keyword = token.keyword;
  if (keyword == Keyword::None) {
    // With no unit open, a leading number from levelOf() marks a copybook as data. In a PROCEDURE
    // DIVISION the same digits are a possible paragraph name, so the level test must come before
    // the label test.
    const bool data = open_.empty() || open_.back().division == Division::Data;
    const unsigned level = sentenceStart && data ? levelOf(token.text) : 0;
    if (level != 0) {
      ensureUnit(Division::Data);
      level_ = level;
      // An entry without a name must not inherit the name of the item before it.
      itemName_.length = 0;
      expect_ = Expect::LevelName;
    } else if (sentenceStart && (open_.empty() || inProcedure())) {
      // One word cannot tell a paragraph from anything else; the Label state decides on the next
      // token, a period or SECTION.
      held_.hold(token.text, token.line);
      expect_ = Expect::Label;
    } else if (useDebugging_) {
      reference(token.text);  // USE FOR DEBUGGING ON procedure-name
    }
    return;
  }
  if (beginsStatement(keyword)) {
    unstring_ = sortStatement_ = false;
    // COPY, REPLACE and EXEC do not show whether data or procedure code follows, so a copybook
    // opening with one of them can still turn out to be data.
    if (open_.empty() && keyword != Keyword::Copy && keyword != Keyword::Replace &&
        keyword != Keyword::Exec && keyword != Keyword::Execute) {
      ensureUnit(Division::Procedure);  // procedure code before any header: a copybook's
    }
  }
  switch (keyword) {
    case Keyword::Identification:
    case Keyword::Id:
    case Keyword::Environment:
    case Keyword::Data:
    case Keyword::Procedure:
      // The word counts as a division header just when DIVISION comes next; otherwise that next
      // token is read as usual.
      pendingDivision_ = keyword;
      expect_ = Expect::DivisionWord;
      return;
    case Keyword::ProgramId:
      startUnit(UnitKind::Program, token.line);
      return;
    case Keyword::FunctionId:
      startUnit(UnitKind::Function, token.line);
      return;
    case Keyword::ClassId:
      startUnit(UnitKind::Class, token.line);
      return;
    case Keyword::MethodId:
      startUnit(UnitKind::Method, token.line);
      return;
    case Keyword::End:
      // END may close a unit or the declaratives, or begin an END phrase; the word after it
      // decides.
      countsEnd_ = counting();
      expect_ = Expect::EndWhat;
      return;
    case Keyword::Exec:
    case Keyword::Execute:
      exec_ = ExecMode::Start;
      return;
    case Keyword::Copy:
    case Keyword::Replace:
      // The statement is no sentence: a paragraph may begin right after its period.
      skipToPeriod_ = true;
      sentenceStart_ = sentenceStart;
      return;
    default:
      break;
  }
  // Outside procedure code the one thing still of interest is the VALUE of a data item, and level_
  // tells that such an entry is being read.
  if (!inProcedure()) {
    if (level_ != 0 && (keyword == Keyword::Value || keyword == Keyword::Values)) {
      expect_ = Expect::ValueLiteral;
    }
    return;
  }
  UnitFigures& figures = out_.units[open_.back().index].figures;
  switch (keyword) {
    case Keyword::If:
      decide();
      push(Nest::If);
      return;
    // Opens a level but adds no decision, since its WHENs do: three WHENs and a WHEN OTHER add 3.
    case Keyword::Evaluate:
      push(Nest::Evaluate);
      return;
    case Keyword::EndIf:
      pop(Nest::If);
      return;
    case Keyword::EndEvaluate:
      pop(Nest::Evaluate);
      return;
    case Keyword::EndPerform:
      pop(Nest::Perform);
      return;
    case Keyword::When:
      expect_ = Expect::WhenOther;
      return;
    case Keyword::Until:
    case Keyword::Invalid:
    case Keyword::Overflow:
    case Keyword::Exception:
      decide();
      return;
    case Keyword::And:
    case Keyword::Or:
      // unstring_ holds from UNSTRING to INTO, the next statement or the period, where an OR lists
      // delimiters instead of joining conditions.
      if (!unstring_) {
        decide();
      }
      return;
    case Keyword::Size:
      expect_ = Expect::SizeError;
      return;
    case Keyword::Go:
      if (!useSentence_) {
        ++figures.goTo;
        goTargets_ = 0;
        expect_ = Expect::GoTargets;
      }
      return;
    case Keyword::Perform:
      expect_ = Expect::PerformFirst;
      return;
    case Keyword::Exit:
      expect_ = Expect::AfterExit;
      return;
    case Keyword::Alter:
      ++figures.alter;
      expect_ = Expect::AlterNames;
      return;
    case Keyword::Next:
      expect_ = Expect::NextSentence;
      return;
    case Keyword::Call:
      expect_ = Expect::CallTarget;
      return;
    case Keyword::Cancel:
      expect_ = Expect::CancelTargets;
      return;
    case Keyword::Entry:
      expect_ = Expect::EntryName;
      return;
    case Keyword::Move:
      moveLiteral_ = false;
      moveTokens_ = 0;
      expect_ = Expect::MoveSource;
      return;
    case Keyword::Sort:
    case Keyword::Merge:
      // Set after the reset made for words that begin a statement. It tells INPUT PROCEDURE of a
      // SORT from the INPUT of other statements, such as OPEN.
      sortStatement_ = true;
      return;
    case Keyword::Input:
    case Keyword::Output:
      if (sortStatement_) {
        expect_ = Expect::SortProcedure;
      }
      return;
    case Keyword::Use: {
      useSentence_ = true;
      // The runtime enters the section that holds a USE: it is named by it.
      const OpenUnit& unit = open_.back();
      // A USE met before any section has nothing to mark.
      if (unit.section != kNoUnit) {
        out_.procedures[unit.section].referenced = true;
      }
      return;
    }
    case Keyword::Debugging:
      useDebugging_ = useSentence_;
      return;
    case Keyword::Unstring:
      unstring_ = true;
      return;
    case Keyword::Into:
      unstring_ = false;
      return;
    default:
      return;
  }
}

// Returns true when the token is consumed. expect_ is cleared up front, so a state that goes on
// waiting, as the lists of names do, must set itself again before returning.
bool UnitAnalysis::takeExpected(const Token& token) {
  const Expect expect = expect_;
  expect_ = Expect::None;
  switch (expect) {
    case Expect::None:
      return false;
    case Expect::DivisionWord:
      if (is(token, Keyword::Division)) {
        setDivision(pendingDivision_);
        return true;
      }
      return false;
    case Expect::UnitName:
      if (token.kind == TokenKind::Period) {
        // The period is consumed, as in dispatch() it would end the sentence before the name is
        // read.
        expect_ = Expect::UnitName;  // PROGRAM-ID. name
        return true;
      }
      // Accepts keywords and literals too, so a unit named by a reserved word or in quotes keeps
      // its name.
      if (isWord(token) || token.kind == TokenKind::Literal) {
        CompilationUnit& unit = out_.units[open_.back().index];
        unit.name = out_.keep(token.text);
        return true;
      }
      return false;
    case Expect::EndWhat:
      if (is(token, Keyword::Program) || is(token, Keyword::Function) ||
          is(token, Keyword::Method) || is(token, Keyword::Class)) {
        endUnit();
        return true;
      }
      if (is(token, Keyword::Declaratives)) {
        if (!open_.empty()) {
          open_.back().exemptNext = true;  // control begins after the declaratives
        }
        return true;
      }
      // The token is not consumed: in `AT END MOVE A TO B` the MOVE must still be dispatched.
      if (countsEnd_ && counting()) {
        decide();  // AT END and NOT AT END, AT written or not
      }
      return false;
    case Expect::SizeError:
      // Without ERROR, as in `DELIMITED BY SIZE`, SIZE is no condition and adds nothing.
      if (is(token, Keyword::Error)) {
        decide();
        return true;
      }
      return false;
    case Expect::WhenOther:
      if (is(token, Keyword::Other)) {
        return true;
      }
      // Counted before the condition is read; `WHEN A AND B` thus adds 1 here and 1 more when AND
      // is dispatched.
      decide();
      return false;
    case Expect::NextSentence:
      if (is(token, Keyword::Sentence)) {
        ++out_.units[open_.back().index].figures.nextSentence;
        return true;
      }
      return false;
    case Expect::GoTargets:
      expect_ = Expect::GoTargets;
      if (is(token, Keyword::To) && goTargets_ == 0) {
        return true;
      }
      if (isName(token)) {
        reference(token.text);
        ++goTargets_;
        return true;
      }
      if (is(token, Keyword::Of) || is(token, Keyword::In)) {
        qualifierNext_ = true;
        return true;
      }
      expect_ = Expect::None;
      if (is(token, Keyword::Depending)) {
        // `GO TO A B C DEPENDING ON N` has counted three names and adds 3; a plain `GO TO A` never
        // gets here and adds none.
        decide(goTargets_);  // one branch per target
        return true;
      }
      return false;
    case Expect::PerformFirst:
      if (isName(token)) {
        // Held rather than referenced, because it may be a repeat count and no procedure name.
        held_.hold(token.text, token.line);
        expect_ = Expect::PerformAfterName;
        return true;
      }
      if (isWord(token)) {
        push(Nest::Perform);  // UNTIL, VARYING, WITH TEST, or a statement: inline
      }
      return false;
    case Expect::PerformAfterName:
      if (is(token, Keyword::Times)) {
        push(Nest::Perform);  // the name was the count of an inline PERFORM
        return true;
      }
      if (is(token, Keyword::Of) || is(token, Keyword::In)) {
        qualifierNext_ = true;
        expect_ = Expect::PerformAfterName;
        return true;
      }
      if (is(token, Keyword::Thru) || is(token, Keyword::Through)) {
        // Counted at the THRU itself, before the end of the range is known.
        ++out_.units[open_.back().index].figures.performThru;
        rangeCountsThru_ = true;
        expect_ = Expect::RangeEnd;
        return true;
      }
      // Any other token settles that the held word is a procedure name. In `PERFORM A UNTIL X`, A
      // is referenced here, no level is opened, and UNTIL goes on to dispatch() to count its
      // decision.
      reference(held_.view());
      return false;
    case Expect::RangeEnd:
      if (isName(token)) {
        referenceRange(held_.view(), token.text);
        return true;
      }
      // No name follows THRU, so just the first one is referenced.
      reference(held_.view());
      return false;
    case Expect::CallTarget:
      if (token.kind == TokenKind::Literal || isName(token)) {
        addCall(CallKind::Call, token);
        return true;
      }
      return false;
    case Expect::CancelTargets:
      if (token.kind == TokenKind::Literal || isName(token)) {
        addCall(CallKind::Cancel, token);
        // Waits for further operands: `CANCEL "A" B` adds two calls.
        expect_ = Expect::CancelTargets;
        return true;
      }
      if (is(token, Keyword::Of) || is(token, Keyword::In)) {
        qualifierNext_ = true;
        expect_ = Expect::CancelTargets;
        return true;
      }
      return false;
    case Expect::EntryName:
      if (token.kind == TokenKind::Literal) {
        addEntry(token);
        return true;
      }
      return false;
    // Both sides are referenced: `ALTER A TO PROCEED TO B` names A and B.
    case Expect::AlterNames:
      expect_ = Expect::AlterNames;
      if (isName(token)) {
        reference(token.text);
        return true;
      }
      if (is(token, Keyword::To) || is(token, Keyword::Proceed)) {
        return true;
      }
      if (is(token, Keyword::Of) || is(token, Keyword::In)) {
        qualifierNext_ = true;
        return true;
      }
      expect_ = Expect::None;
      return false;
    case Expect::SortProcedure:
      if (is(token, Keyword::Procedure)) {
        expect_ = Expect::SortProcedureName;
        return true;
      }
      return false;
    case Expect::SortProcedureName:
      if (is(token, Keyword::Is)) {
        expect_ = Expect::SortProcedureName;
        return true;
      }
      if (isName(token)) {
        held_.hold(token.text, token.line);
        expect_ = Expect::SortAfterName;
        return true;
      }
      return false;
    case Expect::SortAfterName:
      if (is(token, Keyword::Thru) || is(token, Keyword::Through)) {
        // performThru counts ranges of PERFORM, so it is not raised for a SORT or MERGE; the flag
        // marks this range as none of PERFORM's.
        rangeCountsThru_ = false;
        expect_ = Expect::RangeEnd;
        return true;
      }
      reference(held_.view());
      return false;
    case Expect::MoveSource:
      if (token.kind == TokenKind::Period || beginsStatement(token.keyword)) {
        return false;
      }
      // Starts out true for a literal source and holds just if TO comes next, so `MOVE "P1" TO N`
      // keeps its hash to compare while any longer source counts as unknown.
      moveLiteral_ = token.kind == TokenKind::Literal;
      moveLiteralHash_ = moveLiteral_ ? nameHash(token.text) : 0;
      expect_ = Expect::MoveTo;
      return true;
    case Expect::MoveTo:
      if (token.kind == TokenKind::Period || beginsStatement(token.keyword)) {
        return false;
      }
      if (is(token, Keyword::To)) {
        parenDepth_ = 0;
        expect_ = Expect::MoveTargets;
        return true;
      }
      moveLiteral_ = false;  // more than one literal: an expression, or a reference to one
      expect_ = Expect::MoveTo;
      return true;
    case Expect::MoveTargets:
      expect_ = Expect::MoveTargets;
      if (token.kind == TokenKind::OpenParen) {
        ++parenDepth_;
        return true;
      }
      // Subscripts are no targets: `MOVE X TO T(I) U` assigns T and U, not I. A period inside open
      // parentheses gives up the list and still ends the sentence, so an unclosed one cannot
      // swallow what follows.
      if (parenDepth_ > 0) {
        if (token.kind == TokenKind::Period) {
          expect_ = Expect::None;
          return false;
        }
        parenDepth_ -= token.kind == TokenKind::CloseParen ? 1 : 0;
        return true;
      }
      if (isName(token)) {
        assign(token.text);
        return true;
      }
      if (is(token, Keyword::Of) || is(token, Keyword::In)) {
        qualifierNext_ = true;
        return true;
      }
      expect_ = Expect::None;
      return false;
    case Expect::LevelName:
      // An unnamed entry leaves itemName_ empty, and its token, perhaps VALUE, is dispatched.
      if (isName(token)) {
        itemName_.hold(token.text, token.line);
        return true;
      }
      return false;
    case Expect::ValueLiteral:
      if (is(token, Keyword::Is) || is(token, Keyword::Are)) {
        expect_ = Expect::ValueLiteral;
        return true;
      }
      if (token.kind == TokenKind::Literal) {
        addValue(token.text);
        return true;
      }
      return false;
    case Expect::AfterExit:
      // EXIT PERFORM [CYCLE] leaves a loop: it begins none.
      return is(token, Keyword::Perform) || is(token, Keyword::Section) ||
             is(token, Keyword::Program) || isName(token);
    case Expect::Label:
      if (token.kind == TokenKind::Period) {
        defineProcedure(held_, false);
        return false;  // the period still ends the sentence
      }
      if (is(token, Keyword::Section)) {
        defineProcedure(held_, true);
        return true;
      }
      // Any other token shows that the held word was no label, so nothing is defined.
      return false;
  }
  return false;
}

void UnitAnalysis::takeExec(const Token& token) {
  // Checked ahead of the mode, so END-EXEC closes a block in whatever state it is. Periods inside
  // a block never reach endSentence(), so the sentence around it goes on.
  if (is(token, Keyword::EndExec)) {
    exec_ = ExecMode::None;
    return;
  }
  switch (exec_) {
    case ExecMode::Start:
      // The word after EXEC picks the reader; a block in another language is passed over up to its
      // END-EXEC.
      exec_ = is(token, Keyword::Cics)  ? ExecMode::Cics
              : is(token, Keyword::Sql) ? ExecMode::Sql
                                        : ExecMode::Other;
      execFirst_ = true;
      execWant_ = ExecWant::None;
      return;
    case ExecMode::Cics:
      if (execFirst_) {
        execFirst_ = false;
        cicsCommand_ = isWord(token) ? token.keyword : Keyword::None;
        return;
      }
      // The option counts just with a parenthesis right behind it. In `LINK COMMAREA(X)
      // PROGRAM('P1')`, COMMAREA and its operand pass unnoticed, PROGRAM leads to Paren, "(" to
      // Target, and 'P1' becomes a CicsLink call.
      if (execWant_ == ExecWant::Paren) {
        execWant_ = token.kind == TokenKind::OpenParen ? ExecWant::Target : ExecWant::None;
        return;
      }
      if (execWant_ == ExecWant::Target) {
        execWant_ = ExecWant::None;
        if (token.kind == TokenKind::Literal || isWord(token)) {
          // The last branch can stand for RETURN because the option test below lets no command but
          // LINK, XCTL, START and RETURN reach Target.
          const CallKind kind = cicsCommand_ == Keyword::Link    ? CallKind::CicsLink
                                : cicsCommand_ == Keyword::Xctl  ? CallKind::CicsXctl
                                : cicsCommand_ == Keyword::Start ? CallKind::CicsStart
                                                                 : CallKind::CicsReturn;
          addCall(kind, token);
        }
        return;
      }
      if ((is(token, Keyword::Program) &&
           (cicsCommand_ == Keyword::Link || cicsCommand_ == Keyword::Xctl)) ||
          (is(token, Keyword::Transid) &&
           (cicsCommand_ == Keyword::Start || cicsCommand_ == Keyword::Return))) {
        execWant_ = ExecWant::Paren;
      }
      return;
    case ExecMode::Sql:
      if (execFirst_) {
        execFirst_ = false;
        // Just a CALL in first place is followed up; other SQL statements yield nothing.
        execWant_ = is(token, Keyword::Call) ? ExecWant::Target : ExecWant::None;
        return;
      }
      if (execWant_ == ExecWant::Target && token.kind == TokenKind::Colon) {
        execWant_ = ExecWant::HostTarget;
        return;
      }
      if (execWant_ != ExecWant::None && (isWord(token) || token.kind == TokenKind::Literal)) {
        // A host variable is a data name; a procedure's name is called as it stands.
        Token target = token;
        // `CALL P` is passed on as a literal, so P is not looked up among the data items; after a
        // colon the mode is HostTarget and the word stays an identifier.
        if (execWant_ == ExecWant::Target) {
          target.kind = TokenKind::Literal;
        }
        addCall(CallKind::SqlCall, target);
      }
      execWant_ = ExecWant::None;
      return;
    default:
      return;
  }
}

}  // namespace loctaly::scan
