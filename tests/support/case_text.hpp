#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace loctaly::testing {

/// `text` with every `from` replaced by `to`, left to right; what `to` brings is not looked at
/// again.
[[nodiscard]] std::string replaceAll(std::string text, std::string_view from, std::string_view to);

/// `line` without its line end, split at every space: "A  B" gives A, an empty word and B, so
/// that a program joining its arguments with one space each sees the line as written.
[[nodiscard]] std::vector<std::string> splitArguments(std::string line);

/// The command put before a binary under test, from LOCTALY_E2E_WRAPPER split at spaces
/// (valgrind and its options, say); empty when the variable is unset.
[[nodiscard]] std::vector<std::string> wrapperCommand();

/// A case folder's name as a test's name: every byte but letters and digits becomes '_'.
[[nodiscard]] std::string caseName(const ::testing::TestParamInfo<std::string>& info);

/// The names of the case folders in `casesDirectory`, sorted.
[[nodiscard]] std::vector<std::string> listCases(const std::string& casesDirectory);

}  // namespace loctaly::testing
