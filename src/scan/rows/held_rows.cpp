#include "scan/rows/held_rows.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <type_traits>

namespace loctaly::scan {

namespace {

// Writes go out in pieces of this size, so that a million rows cost a few thousand calls.
constexpr std::size_t kWriteBytes = std::size_t{64} << 10;
// What one read back asks for: a whole row of most files, whose length comes first.
constexpr std::size_t kReadBytes = 4096;
// The longest variable length integer: 64 bits, 7 to a byte.
constexpr std::size_t kLongestNumber = 10;

// Figures are packed as the 64-bit words they are made of, so that a figure added to them is
// packed without a word here.
static_assert(std::is_trivially_copyable_v<Figures>);
static_assert(sizeof(Figures) % sizeof(std::uint64_t) == 0);
constexpr std::size_t kFigureWords = sizeof(Figures) / sizeof(std::uint64_t);

void putNumber(std::uint64_t value, std::string& out) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void putText(std::string_view text, std::string& out) {
  putNumber(text.size(), out);
  out.append(text);
}

// Reads what putNumber and putText wrote, from the front of `in`; false at a cut or bad one.
bool takeNumber(std::string_view& in, std::uint64_t& value) {
  value = 0;
  for (std::size_t at = 0; at < in.size() && at < kLongestNumber; ++at) {
    const auto byte = static_cast<unsigned char>(in[at]);
    value |= static_cast<std::uint64_t>(byte & 0x7FU) << (7 * at);
    if ((byte & 0x80U) == 0) {
      in.remove_prefix(at + 1);
      return true;
    }
  }
  return false;
}

bool takeText(std::string_view& in, std::string& text) {
  std::uint64_t size = 0;
  if (!takeNumber(in, size) || size > in.size()) {
    return false;
  }
  text.assign(in.substr(0, static_cast<std::size_t>(size)));
  in.remove_prefix(static_cast<std::size_t>(size));
  return true;
}

template <typename Enum>
bool takeEnum(std::string_view& in, Enum& value, std::uint64_t count) {
  std::uint64_t number = 0;
  if (!takeNumber(in, number) || number >= count) {
    return false;
  }
  value = static_cast<Enum>(number);
  return true;
}

}  // namespace

void packRow(const Row& row, std::string& out) {
  putNumber(static_cast<std::uint64_t>(row.kind), out);
  putText(row.path, out);
  putText(row.root, out);
  putText(row.programId, out);
  using Words = std::array<std::uint64_t, kFigureWords>;
  for (const std::uint64_t word : std::bit_cast<Words>(row.figures)) {
    putNumber(word, out);
  }
  putNumber(static_cast<std::uint64_t>(row.format), out);
  putNumber(row.copies.size(), out);
  for (const CopyReference& copy : row.copies) {
    putText(copy.name, out);
    putText(copy.library, out);
    putNumber(copy.line, out);
  }
  putText(row.duplicateOf, out);
  putText(row.encoding, out);
  putNumber(row.variable ? 1 : 0, out);
}

bool unpackRow(std::string_view packed, Row& row) {
  if (!takeEnum(packed, row.kind, kRowKindNames.size()) || !takeText(packed, row.path) ||
      !takeText(packed, row.root) || !takeText(packed, row.programId)) {
    return false;
  }
  std::array<std::uint64_t, kFigureWords> words{};
  for (std::uint64_t& word : words) {
    if (!takeNumber(packed, word)) {
      return false;
    }
  }
  row.figures = std::bit_cast<Figures>(words);
  std::uint64_t copies = 0;
  // Each copy takes three bytes at least: a count past that is no row's.
  if (!takeEnum(packed, row.format, 3) || !takeNumber(packed, copies) ||
      copies > packed.size() / 3) {
    return false;
  }
  row.copies.resize(static_cast<std::size_t>(copies));
  for (CopyReference& copy : row.copies) {
    if (!takeText(packed, copy.name) || !takeText(packed, copy.library) ||
        !takeNumber(packed, copy.line)) {
      return false;
    }
  }
  std::uint64_t variable = 0;
  if (!takeText(packed, row.duplicateOf) || !takeText(packed, row.encoding) ||
      !takeNumber(packed, variable) || variable > 1) {
    return false;
  }
  row.variable = variable == 1;
  return packed.empty();
}

HeldRows::~HeldRows() {
  if (fd_ >= 0) {
    static_cast<void>(system_->closeFile(fd_));
  }
}

bool HeldRows::hold(const Row& row, std::uint64_t key) {
  if (error_ != 0) {
    return false;
  }
  packed_.clear();
  packRow(row, packed_);
  const std::uint64_t offset = written_ + pending_.size();
  std::string header;
  putNumber(packed_.size(), header);
  if (!store(header) || !store(packed_)) {
    return false;
  }
  entries_.push_back(Entry{key, offset});
  return true;
}

bool HeldRows::store(std::string_view bytes) {
  pending_.append(bytes);
  if (system_ == nullptr || pending_.size() < kWriteBytes) {
    return true;
  }
  return flush();
}

bool HeldRows::flush() {
  if (system_ == nullptr || pending_.empty()) {
    return true;
  }
  if (fd_ < 0) {
    const platform::Result created = system_->createUnnamedFile(directory_);
    if (!created.ok()) {
      return fail(created.error);
    }
    fd_ = static_cast<int>(created.value);
  }
  std::size_t done = 0;
  while (done < pending_.size()) {
    const platform::Result wrote =
        system_->writeFile(fd_, pending_.data() + done, pending_.size() - done);
    if (!wrote.ok()) {
      return fail(wrote.error);
    }
    if (wrote.value <= 0) {
      return fail(ENOSPC);
    }
    done += static_cast<std::size_t>(wrote.value);
  }
  written_ += pending_.size();
  pending_.clear();
  return true;
}

bool HeldRows::load(std::uint64_t offset, std::string_view& packed) {
  if (system_ == nullptr) {
    packed = std::string_view(pending_).substr(static_cast<std::size_t>(offset));
  } else {
    record_.resize(kReadBytes);
    std::size_t got = 0;
    std::size_t wanted = 1;
    std::uint64_t size = 0;
    bool sized = false;
    while (got < wanted || !sized) {
      if (record_.size() < wanted) {
        record_.resize(wanted);
      }
      const platform::Result read =
          system_->readFileAt(fd_, offset + got, record_.data() + got, record_.size() - got);
      if (!read.ok()) {
        return fail(read.error);
      }
      if (read.value <= 0) {
        return fail(EIO);  // the file is shorter than what was written to it
      }
      got += static_cast<std::size_t>(read.value);
      if (!sized) {
        std::string_view head(record_.data(), got);
        if (takeNumber(head, size)) {
          sized = true;
          // A length no row written here can have is a file changed under the run.
          if (size > written_) {
            return fail(EIO);
          }
          wanted = got - head.size() + static_cast<std::size_t>(size);
        } else if (got >= kLongestNumber) {
          return fail(EIO);
        }
      }
    }
    packed = std::string_view(record_.data(), wanted);
  }
  std::uint64_t size = 0;
  if (!takeNumber(packed, size) || size > packed.size()) {
    return fail(EIO);
  }
  packed = packed.substr(0, static_cast<std::size_t>(size));
  return true;
}

bool HeldRows::release(const std::function<bool(const Row&)>& take) {
  if (error_ != 0 || !flush()) {
    return false;
  }
  // The offsets grow in the order the rows came, so they break ties as a stable sort would,
  // without the buffer a stable sort takes.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key > b.key : a.offset < b.offset;
  });
  bool whole = true;
  for (const Entry& entry : entries_) {
    std::string_view packed;
    if (!load(entry.offset, packed)) {
      whole = false;
      break;
    }
    if (!unpackRow(packed, row_)) {
      whole = fail(EIO);
      break;
    }
    if (!take(row_)) {
      break;
    }
  }
  entries_ = std::deque<Entry>();
  pending_ = std::string();
  return whole;
}

bool HeldRows::fail(int error) {
  error_ = error != 0 ? error : EIO;
  return false;
}

}  // namespace loctaly::scan
