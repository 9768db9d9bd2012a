// Times the directory walk alone: every file found is counted and let go, nothing is opened.
//
//   walk_bench [--all] [--follow] [--errors] [--runs N] PATH...
//
// Prints the files and errors found and the fastest of N walks (5 unless told), for comparing
// with `find PATH -type f | wc -l` on a warm cache; --errors lists the errors of the last walk.

#include "platform/posix_tree_system.hpp"
#include "scan/walk/walk.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  loctaly::scan::WalkOptions options;
  int runs = 5;
  bool listErrors = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--all") {
      options.selection.all = true;
    } else if (arg == "--follow") {
      options.follow = true;
    } else if (arg == "--errors") {
      listErrors = true;
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      options.paths.push_back(arg);
    }
  }
  loctaly::platform::PosixTreeSystem system;
  double best = 1e9;
  std::size_t files = 0;
  std::size_t errors = 0;
  for (int run = 0; run < runs; ++run) {
    files = 0;
    errors = 0;
    const auto start = std::chrono::steady_clock::now();
    loctaly::scan::Walker walker(system, options);
    loctaly::scan::WalkItem item;
    while (walker.next(item)) {
      files += item.kind == loctaly::scan::WalkItemKind::File ? 1 : 0;
      if (item.kind == loctaly::scan::WalkItemKind::Error) {
        ++errors;
        if (listErrors && run == runs - 1) {
          std::fprintf(stderr, "%s: %s\n", item.path.c_str(), std::strerror(item.error));
        }
      }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("files %zu errors %zu best of %d: %.4f s\n", files, errors, runs, best);
  return 0;
}
