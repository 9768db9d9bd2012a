#include "scan/compare/read_member.hpp"

#include <algorithm>
#include <utility>

namespace loctaly::scan {
namespace {

static_assert(kReadPath < kReadColumns.size() && kReadRoot < kReadColumns.size() &&
              kReadLines < kReadColumns.size() && kReadVerbs < kReadColumns.size());
static_assert(2 * kReadColumns.size() <= 64, "a bit for each member read and its exact bytes");
// The path and the root are the only texts read; each member read is a text, a count or the
// verbs.
static_assert([] {
  std::size_t texts = 0;
  for (const RowColumn* column : kReadColumns) {
    texts += column->kind == ColumnKind::Path ? 1U : 0U;
    if (column->kind != ColumnKind::Path && column->kind != ColumnKind::Count &&
        column->kind != ColumnKind::Verbs) {
      return false;
    }
  }
  return texts == 2 && kReadColumns[kReadPath]->kind == ColumnKind::Path &&
         kReadColumns[kReadRoot]->kind == ColumnKind::Path;
}());

// The verbs by name, for a binary search.
constexpr auto kVerbsByName = [] {
  std::array<std::pair<std::string_view, std::uint8_t>, kVerbCount> verbs{};
  for (std::size_t index = 0; index < kVerbCount; ++index) {
    verbs[index] = {kVerbNames[index], static_cast<std::uint8_t>(index)};
  }
  std::sort(verbs.begin(), verbs.end());
  return verbs;
}();

// For each member of a row read, its place in kComparedColumns (for a count).
constexpr auto kFigures = [] {
  std::array<std::size_t, kReadColumns.size()> places{};
  for (std::size_t index = 0; index < kReadColumns.size(); ++index) {
    places[index] = comparedIndex(kReadColumns[index]->key);
  }
  return places;
}();

// The key of each member of a row that is read, and of the exact bytes beside a text, held
// together so that a key is looked up in one short run of memory.
struct RowKey {
  std::array<char, 32> bytes{};
  std::size_t size = 0;
  ReadMember member;

  [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr std::size_t rowKeyCount() {
  std::size_t count = 0;
  for (const RowColumn* column : kReadColumns) {
    count += jsonTypeOf(column->kind) == JsonType::String ? 2U : 1U;
  }
  return count;
}

constexpr auto kRowKeys = [] {
  std::array<RowKey, rowKeyCount()> keys{};
  std::size_t next = 0;
  const auto add = [&keys, &next](std::string_view key, std::string_view suffix,
                                  ReadMember member) {
    RowKey& entry = keys[next++];
    for (const char c : key) {
      entry.bytes[entry.size++] = c;
    }
    for (const char c : suffix) {
      entry.bytes[entry.size++] = c;
    }
    entry.member = member;
  };
  for (std::size_t index = 0; index < kReadColumns.size(); ++index) {
    add(kReadColumns[index]->key, {}, ReadMember::row(index));
    if (jsonTypeOf(kReadColumns[index]->kind) == JsonType::String) {
      add(kReadColumns[index]->key, kExactBytesSuffix, ReadMember::row(index, true));
    }
  }
  return keys;
}();

// Whether `name` is `key` followed by the suffix of its exact bytes.
bool namesExactBytes(std::string_view name, std::string_view key) {
  return name.size() == key.size() + kExactBytesSuffix.size() && name.starts_with(key) &&
         name.ends_with(kExactBytesSuffix);
}

}  // namespace

ReadMember ReadMember::inTop(std::string_view name) {
  for (const DocumentMember& member : kDocumentMembers) {
    if (member.part == DocumentPart::Totals) {
      continue;
    }
    const auto part = static_cast<std::uint8_t>(member.part);
    if (name == member.key) {
      return ReadMember{Of::Top, part, false};
    }
    if (member.exactBytes && namesExactBytes(name, member.key)) {
      return ReadMember{Of::Top, part, true};
    }
  }
  return ReadMember{};
}

ReadMember ReadMember::inRow(std::string_view name) {
  for (const RowKey& key : kRowKeys) {
    if (key.view() == name) {
      return key.member;
    }
  }
  return ReadMember{};
}

ReadMember ReadMember::verb(std::string_view name) {
  const auto* found = std::lower_bound(kVerbsByName.begin(), kVerbsByName.end(), name,
                                       [](const std::pair<std::string_view, std::uint8_t>& verb,
                                          std::string_view wanted) { return verb.first < wanted; });
  if (found == kVerbsByName.end() || found->first != name) {
    return ReadMember{};
  }
  return ReadMember{Of::Verb, found->second, false};
}

std::uint64_t ReadMember::bit() const {
  const unsigned place = of == Of::Verb ? index : 2U * index + (exactBytes ? 1U : 0U);
  return std::uint64_t{1} << place;
}

std::string ReadMember::key() const {
  std::string name;
  switch (of) {
    case Of::Verb:
      return std::string(kVerbNames[index]);
    case Of::Top:
      name = kDocumentMembers[index].key;
      break;
    case Of::Row:
      name = kReadColumns[index]->key;
      break;
    case Of::Other:
      return name;
  }
  if (exactBytes) {
    name += kExactBytesSuffix;
  }
  return name;
}

std::size_t ReadMember::figure() const {
  return kFigures[index];
}

}  // namespace loctaly::scan
