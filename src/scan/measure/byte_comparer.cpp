/*
 * Tells whether two files hold the same bytes or the same normalised text, and makes the key of
 * such a text. compareAs picks compare or compareText by the key's form; both hold their files as
 * OpenedFile objects, which tie the comparer's buffers to the open descriptors and release them on
 * every return. compareText and textKeyOf also pass the buffered bytes through a TextNormaliser by
 * way of readText. Buffers and normalisers are shared between calls, so one call must end before
 * the next begins.
 */
#include "scan/measure/byte_comparer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace loctaly::scan {

using platform::Result;
using platform::TreeSystem;

namespace {

// The directory descriptor reached so far, closed when the walk down moves on or ends.
class Descent {
 public:
  explicit Descent(TreeSystem& tree) : tree_(tree) {}
  ~Descent() { release(); }
  Descent(const Descent&) = delete;
  Descent& operator=(const Descent&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  // Takes ownership of `fd`. The old directory is closed here, so the new one must already have
  // been opened relative to it.
  void moveTo(int fd) {
    release();
    fd_ = fd;
  }

 private:
  void release() {
    // kWorkingDirectory stands for "nothing opened yet" and is no descriptor to close.
    if (fd_ != TreeSystem::kWorkingDirectory) {
      (void)tree_.closeDescriptor(fd_);  // a directory opened for reading has nothing to lose
    }
  }

  TreeSystem& tree_;
  int fd_ = TreeSystem::kWorkingDirectory;
};

// One file opened for a comparison, closed when done with; its reads go through the buffer.
class OpenedFile {
 public:
  OpenedFile(TreeSystem& tree, platform::System& reads, textio::ReadBuffer& buffer)
      : tree_(tree), reads_(reads), buffer_(buffer) {}
  ~OpenedFile() {
    // The buffer outlives this object, so it has to let go of the descriptor before that is
    // closed.
    buffer_.stopReading();
    if (fd_ >= 0) {
      (void)reads_.closeFile(fd_);  // opened for reading: nothing to lose
    }
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // Opens `path`; false when it cannot be opened or its status taken.
  bool open(const std::string& path) {
    const Result opened = openFileByPath(tree_, path);
    if (!opened.ok()) {
      return false;
    }
    // Kept before the status is taken, so that the destructor closes the file even when statOpen
    // fails.
    fd_ = static_cast<int>(opened.value);
    if (!tree_.statOpen(fd_, info).ok()) {
      return false;
    }
    buffer_.startReading(reads_, fd_);
    return true;
  }

  platform::NodeInfo info;

 private:
  TreeSystem& tree_;
  platform::System& reads_;
  textio::ReadBuffer& buffer_;
  int fd_ = -1;
};

}  // namespace

Result openFileByPath(TreeSystem& tree, const std::string& path) {
  const Result whole = tree.openFileAt(TreeSystem::kWorkingDirectory, path.c_str());
  // Any other error would not be cured by shorter steps, so it is returned as it is.
  if (whole.ok() || whole.error != ENAMETOOLONG) {
    return whole;
  }
  Descent descent(tree);
  std::size_t start = 0;
  if (path.front() == '/') {
    const Result root = tree.openDirectoryAt(TreeSystem::kWorkingDirectory, "/", true);
    if (!root.ok()) {
      return root;
    }
    descent.moveTo(static_cast<int>(root.value));
    start = 1;
  }
  std::string name;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    // For "a/b/c" the passes take "a" and "b" as directories, then "c", which has no '/' after it,
    // as the file.
    name.assign(path, start, slash == std::string::npos ? std::string::npos : slash - start);
    if (slash == std::string::npos) {
      // The file's descriptor goes to the caller, who must close it; Descent closes only the last
      // directory.
      return tree.openFileAt(descent.fd(), name.c_str());
    }
    start = slash + 1;
    if (name.empty()) {
      continue;  // "a//b" names what "a/b" names
    }
    const Result next = tree.openDirectoryAt(descent.fd(), name.c_str(), true);
    if (!next.ok()) {
      return next;
    }
    descent.moveTo(static_cast<int>(next.value));
  }
}

ByteComparer::ByteComparer(TreeSystem& tree, platform::System& reads, std::size_t bufferSize)
    : tree_(tree), reads_(reads), firstBuffer_(bufferSize), secondBuffer_(bufferSize) {}

ByteComparison ByteComparer::compare(const std::string& first, const std::string& second,
                                     std::uint64_t size) {
  OpenedFile a(tree_, reads_, firstBuffer_);
  OpenedFile b(tree_, reads_, secondBuffer_);
  if (!a.open(first) || !b.open(second)) {
    return ByteComparison::Unreadable;
  }
  for (const platform::NodeInfo* info : {&a.info, &b.info}) {
    if (info->type != platform::NodeType::Regular ||
        static_cast<std::uint64_t>(info->size) != size) {
      return ByteComparison::Different;  // changed since it was measured
    }
  }
  // Two paths to one file, such as hard links, need no reading. This comes after the size check,
  // so a file whose size has changed is still Different.
  if (a.info.device == b.info.device && a.info.inode == b.info.inode) {
    return ByteComparison::Same;
  }
  std::uint64_t compared = 0;
  for (;;) {
    const bool moreA = firstBuffer_.ensure(1);
    const bool moreB = secondBuffer_.ensure(1);
    // ensure gives false for a failed read as well as for the end of a file, so failure is ruled
    // out before an end is taken to mean anything.
    if (firstBuffer_.failed() || secondBuffer_.failed()) {
      return ByteComparison::Unreadable;
    }
    if (!moreA || !moreB) {
      // Both files must end in the same round and at `size`; a file cut short after its status was
      // taken is therefore Different.
      return moreA == moreB && compared == size ? ByteComparison::Same : ByteComparison::Different;
    }
    // The buffers may hold different amounts: with 100 bytes waiting in one and 60 in the other,
    // 60 are compared and taken from both, and the 40 left over meet the second file's next bytes.
    const std::size_t count = std::min(firstBuffer_.available(), secondBuffer_.available());
    if (std::memcmp(firstBuffer_.next(), secondBuffer_.next(), count) != 0) {
      return ByteComparison::Different;
    }
    firstBuffer_.take(count);
    secondBuffer_.take(count);
    compared += count;
    if (compared > size) {
      return ByteComparison::Different;  // grown since it was measured
    }
  }
}

namespace {

// Brings the text of the file read through `buffer` into `text` until `want` bytes of it wait
// or the file ends (`ended`); false when a read fails.
bool readText(textio::ReadBuffer& buffer, TextNormaliser& text, std::size_t want, bool& ended) {
  while (!ended && text.output().size() < want) {
    if (!buffer.ensure(1)) {
      if (buffer.failed()) {
        return false;
      }
      // The end of the input may release text still held back, so the output can grow here.
      // `ended` keeps finish from being called again in later rounds.
      text.finish();
      ended = true;
      break;
    }
    // Only the bytes add reports as used are taken; the rest stay in the buffer for the next pass.
    buffer.take(text.add(buffer.next(), buffer.available()));
  }
  return true;
}

}  // namespace

ByteComparison ByteComparer::compareText(const std::string& first, const std::string& second,
                                         TextForm form) {
  OpenedFile a(tree_, reads_, firstBuffer_);
  OpenedFile b(tree_, reads_, secondBuffer_);
  if (!a.open(first) || !b.open(second)) {
    return ByteComparison::Unreadable;
  }
  for (const platform::NodeInfo* info : {&a.info, &b.info}) {
    // Sizes are not compared, since files of different lengths may still hold the same text in
    // `form`.
    if (info->type != platform::NodeType::Regular) {
      return ByteComparison::Different;  // changed since it was measured
    }
  }
  if (a.info.device == b.info.device && a.info.inode == b.info.inode) {
    return ByteComparison::Same;
  }
  for (std::optional<TextNormaliser>* text : {&firstText_, &secondText_}) {
    // A normaliser is built anew only when the form changes. The restart below is needed either
    // way, because an earlier comparison may have returned with text still waiting.
    if (!*text || (*text)->form() != form) {
      text->emplace(form);
    }
    (*text)->restart();
  }
  TextNormaliser& textA = *firstText_;
  TextNormaliser& textB = *secondText_;
  bool endedA = false;
  bool endedB = false;
  for (;;) {
    if (!readText(firstBuffer_, textA, TextNormaliser::kOutputBytes, endedA) ||
        !readText(secondBuffer_, textB, TextNormaliser::kOutputBytes, endedB)) {
      return ByteComparison::Unreadable;
    }
    const std::string_view outA = textA.output();
    const std::string_view outB = textB.output();
    const std::size_t count = std::min(outA.size(), outB.size());
    if (outA.substr(0, count) != outB.substr(0, count)) {
      return ByteComparison::Different;
    }
    textA.take(count);
    textB.take(count);
    // The common part is already taken, so at most one side has text left, and what is left makes
    // that text the longer one.
    if (endedA && endedB) {
      return textA.output().empty() && textB.output().empty() ? ByteComparison::Same
                                                              : ByteComparison::Different;
    }
    // One text is over while the other goes on, so the answer is known without reading the rest.
    // If the other has nothing waiting yet, the loop reads on.
    if ((endedA && textA.output().empty() && !textB.output().empty()) ||
        (endedB && textB.output().empty() && !textA.output().empty())) {
      return ByteComparison::Different;
    }
  }
}

// Works through the first buffer and first normaliser, the same ones compareText uses for its
// first file.
std::optional<ContentKey> ByteComparer::textKeyOf(const std::string& path, TextForm form) {
  OpenedFile file(tree_, reads_, firstBuffer_);
  if (!file.open(path) || file.info.type != platform::NodeType::Regular) {
    return std::nullopt;
  }
  if (!firstText_ || firstText_->form() != form) {
    firstText_.emplace(form);
  }
  TextNormaliser& text = *firstText_;
  text.restart();
  platform::ContentHash hash;
  bool ended = false;
  while (!ended) {
    if (!readText(firstBuffer_, text, TextNormaliser::kOutputBytes, ended)) {
      return std::nullopt;
    }
    // Runs also in the round that sets `ended`, so the text released by finish is hashed before
    // the loop stops.
    hash.add(text.output().data(), text.output().size());
    text.take(text.output().size());
  }
  // The size is that of the text, not of the file, and is complete only once finish has run.
  return ContentKey{text.size(), hash.digest(),
                    form == TextForm::Fixed ? ContentForm::FixedText : ContentForm::WholeText};
}

ByteComparison ByteComparer::compareAs(const ContentKey& key, const std::string& first,
                                       const std::string& second) {
  // key.size counts bytes only for ContentForm::Bytes; for the text forms it is the text's length,
  // so compareText is not given it.
  switch (key.form) {
    case ContentForm::FixedText:
      return compareText(first, second, TextForm::Fixed);
    case ContentForm::WholeText:
      return compareText(first, second, TextForm::Whole);
    case ContentForm::Bytes:
      break;
  }
  return compare(first, second, key.size);
}

}  // namespace loctaly::scan
