#pragma once

#include <string_view>

namespace loctaly::analysis {

/// What a line whose text begins with ">>" or "$" holds, as the measurement reads it.
enum class SourceDirective {
  None,      // no directive: a debugging line (">>D" and a space), or text that is no directive
  Other,     // a directive that leaves the layout as it is
  Free,      // >>SOURCE [FORMAT] [IS] FREE, or $SET with SOURCEFORMAT"FREE" and its forms
  Fixed,     // the same with FIXED, or VARIABLE where the variable layout is read as fixed
  Variable,  // the same with VARIABLE, where the variable layout is a layout of its own
};

/// Reads `text`, a line's text from its first byte that is no space to its end (in fixed layout,
/// to column 72), tabs read as spaces. Keywords are read in any ASCII case. `>>SOURCE` takes
/// FORMAT and IS as optional words before the layout's name; `$SET` takes SOURCEFORMAT
/// anywhere among its words, its value in quotes ("FREE", 'FREE') or in parentheses ((FREE)),
/// the last one standing. VARIABLE gives Variable when `variableLayout`, Fixed otherwise. None
/// unless `text` begins with ">>" or "$".
[[nodiscard]] SourceDirective readSourceDirective(std::string_view text,
                                                  bool variableLayout = false);

/// Whether `directive` sets a layout.
[[nodiscard]] constexpr bool setsLayout(SourceDirective directive) {
  return directive == SourceDirective::Free || directive == SourceDirective::Fixed ||
         directive == SourceDirective::Variable;
}

}  // namespace loctaly::analysis
