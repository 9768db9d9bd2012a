#pragma once

#include "scan/measure/row.hpp"

#include <span>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// Appends the copybooks a file names as one text, the `copies` column of CSV and Markdown:
/// the statements in their order, separated by `;`, each as `NAME@LINE`, or `NAME OF
/// LIBRARY@LINE` when a library is given (also for `IN`). Inside a name or a library, `\`, `;`
/// and space are written `\\`, `\;` and `\ `, so that the unescaped `;` separate the
/// statements, the unescaped ` OF ` separates a library and the last `@` the line: the text
/// gives every byte back. Empty for no statement.
void appendCopyList(std::string& out, std::span<const CopyReference> copies);

/// Appends `paths` separated by `;`, with `\` and `;` inside a path written `\\` and `\;`.
void appendPathList(std::string& out, std::span<const std::string> paths);

}  // namespace loctaly::scan
