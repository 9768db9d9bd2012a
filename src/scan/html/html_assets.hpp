#pragma once

#include <string_view>

namespace loctaly::scan {

/// The style sheet every page of loctaly-scan carries inline: its colours, type and layout on
/// screen, at phone width and in print. Text to place inside `<style>`.
[[nodiscard]] std::string_view pageStyle();

/// The script every page carries inline, at the end of its body: it sorts each
/// `table.sortable` when a button of its header is pressed, and shows each
/// `input[type=search][aria-controls]` filter, hiding the rows of the table it names whose
/// path does not hold what is typed and telling the `output` for the input how many are shown.
/// The page reads the same without it. Text to place inside `<script>`.
[[nodiscard]] std::string_view pageScript();

}  // namespace loctaly::scan
