#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// Which of a line's bytes the text of a file is made of, when files are compared by their
/// text rather than their bytes.
enum class TextForm : std::uint8_t {
  /// The fixed layout: columns 7 to 72, so that the sequence area and the identification area
  /// (columns 1 to 6, and 73 on) never tell two copies of a program apart.
  Fixed,
  /// The whole line, as the free and variable layouts read it.
  Whole,
};

/// Turns a file's bytes, given in any number of pieces, into its text: each line (up to its LF,
/// or the end of the file) with every CR removed, cut to the columns of its form (one column a
/// byte, a CR taking none) and without its trailing spaces, then one LF. So a file with CR LF
/// line ends, one with LF alone and one whose last line has no LF give one text; a line of
/// spaces gives an LF alone, and so does an empty line. What is made waits in `output()` until
/// taken, and `add` stops early once about kOutputBytes wait, so that what waits never grows
/// with a file, even where a line runs a billion spaces before its next character.
class TextNormaliser {
 public:
  explicit TextNormaliser(TextForm form);

  [[nodiscard]] TextForm form() const { return form_; }

  /// Forgets the file before, and what waits, for the next file.
  void restart();
  /// The same, for a file in `form`.
  void restart(TextForm form) {
    form_ = form;
    restart();
  }
  /// Takes the next bytes of the file, as many of `bytes` as it can before kOutputBytes wait;
  /// returns how many it took (every one of them, unless the output was full). A call that
  /// takes none when output is waiting makes some way all the same, once it is taken.
  [[nodiscard]] std::size_t add(const char* bytes, std::size_t count);
  /// Ends the file: its last line, if it has no LF. Call once every byte is taken.
  void finish();

  /// What was made and not yet taken.
  [[nodiscard]] std::string_view output() const { return {output_.data() + taken_, waiting()}; }
  /// Takes the first `count` bytes of `output()`.
  void take(std::size_t count);

  /// The bytes of text made since `restart`, taken or not.
  [[nodiscard]] std::uint64_t size() const { return size_; }

  /// About what `add` lets wait before it stops.
  static constexpr std::size_t kOutputBytes = std::size_t{16} << 10;

 private:
  [[nodiscard]] std::size_t waiting() const { return end_ - taken_; }
  // The whole lines at the start of `bytes`, from a line's start, while they hold no CR but in
  // a CR LF line end and the output has room: the path almost every line takes. `cr` is the
  // next CR from where it was last sought, which is sought again once passed. Returns how many
  // bytes it took.
  std::size_t addLines(const char* bytes, std::size_t count, const char*& cr);
  // One whole line, of no CR and no LF, from its first column, in bytes that end at `end`; its
  // text fits the output.
  void addLine(const char* line, std::size_t length, const char* end);
  // The most bytes of a line copied at a constant size.
  static constexpr std::size_t kShortLine = 64;
  // One run of a line with no CR and no LF in it, from column `column_` + 1 on.
  void addRun(const char* bytes, std::size_t count);
  void endLine();
  // Writes the spaces owed before a character seen, as many as the output has room for.
  void payOwed();
  void emit(const char* bytes, std::size_t count);
  // Moves what waits to the start of the output, so that the room after it is whole.
  void compact();

  TextForm form_;
  // What waits is output_[taken_, end_): at most twice kOutputBytes and an LF.
  std::vector<char> output_;
  std::size_t taken_ = 0;
  std::size_t end_ = 0;
  std::uint64_t size_ = 0;
  // The columns of the current line so far, whether it holds any byte, the spaces seen after
  // its last character written, and the spaces that must go out before the next one.
  std::uint64_t column_ = 0;
  bool lineOpen_ = false;
  std::uint64_t spaces_ = 0;
  std::uint64_t owed_ = 0;
};

}  // namespace loctaly::scan
