#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace loctaly::testing {

/// `text` (ISO-8859-1) converted to `page` by iconv, as the command converts a file: each LF
/// becomes the page's LF (0x25 in the EBCDIC pages).
inline std::string inCodePage(std::string_view text, const char* page = "IBM037") {
  iconv_t conversion = iconv_open(page, "ISO-8859-1");
  EXPECT_NE(conversion, reinterpret_cast<iconv_t>(-1));  // NOLINT(performance-no-int-to-ptr)
  std::string in(text);
  std::string out(text.size() * 4 + 16, '\0');
  char* inAt = in.data();
  std::size_t inLeft = in.size();
  char* outAt = out.data();
  std::size_t outLeft = out.size();
  EXPECT_NE(iconv(conversion, &inAt, &inLeft, &outAt, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(conversion);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace loctaly::testing
