/*
 * Walks real trees in a temporary directory and compares the items, rendered as lines, with the
 * expected sequence. F marks a file, D a directory that is finished, E an error and O the output
 * file. A FaultyTreeSystem sits between the walker and the real system; it records the names given
 * to calls, makes chosen calls fail, can hide entry types and counts open descriptors. The
 * fixture's tests check order, selection, links and errors, while the last test checks that items
 * still open their files from other threads once the walker is gone.
 */
#include "scan/walk/walk.hpp"

#include "platform/posix_tree_system.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "unit/scan/walk_items.hpp"

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyTreeSystem;
using testing::makeTree;
using testing::TempDir;
using testing::TreeCall;
using testing::WorkingDirectory;
using Lines = std::vector<std::string>;

// Each test walks a real tree from inside it, so PATHs read as a user would type them.
class Walk : public ::testing::Test {
 protected:
  // `faulty` lives as long as the test, so recorded names, injected failures and hidden types
  // carry over from one walk to the next.
  Lines walk(WalkOptions options) { return walkAll(faulty, std::move(options)); }
  static WalkOptions from(std::vector<std::string> paths) {
    WalkOptions options;
    options.paths = std::move(paths);
    return options;
  }
  // stat follows links, so a link yields its target's identity, and hard links to one file share
  // device and inode. If stat fails, the test is marked as failed but a zeroed identity is still
  // returned.
  FileIdentity identityOf(const std::string& name) const {
    struct stat status {};
    EXPECT_EQ(::stat((dir.path() / name).c_str(), &status), 0);
    return FileIdentity{status.st_dev, status.st_ino};
  }

  // The order matters: `inside` needs the directory to exist and `faulty` needs `real`.
  // Destruction runs in reverse, so `inside` goes before the directory it refers to.
  TempDir dir;
  WorkingDirectory inside{dir.path()};
  platform::PosixTreeSystem real;
  FaultyTreeSystem faulty{real};
};

TEST_F(Walk, SelectsFilesByExtensionAllOrHidden) {
  makeTree(dir.path(), {"A.CBL", "b.cob", "c.Cobol", "d.cpy", "e.COPY", "f.ccp", "g.pco", "h.sqb",
                        "i.txt", "noext", "x.cbl.bak", "y.bak.cbl", "trailing.", ".hid.cbl",
                        ".hdir/z.cbl", "sub/README", "sub/k.CoB"});
  struct Row {
    const char* name;
    // Filled by position in the rows: extensions, all, hidden, excludes.
    SelectionOptions selection;
    Lines files;
  };
  // The options do not imply one another: under --all the dot names .hid.cbl and .hdir are still
  // left out, and under --hidden the extension list still applies.
  const auto rows = std::to_array<Row>({
      {"the default list, any ASCII case, after the last dot",
       {},
       {"F A.CBL", "F b.cob", "F c.Cobol", "F d.cpy", "F e.COPY", "F f.ccp", "F g.pco", "F h.sqb",
        "F sub/k.CoB", "F y.bak.cbl"}},
      {"--ext replaces the list", {{"TXT", "bak"}, false, false, {}}, {"F i.txt", "F x.cbl.bak"}},
      {"--all takes every regular file, dots or none",
       {{}, true, false, {}},
       {"F A.CBL", "F b.cob", "F c.Cobol", "F d.cpy", "F e.COPY", "F f.ccp", "F g.pco", "F h.sqb",
        "F i.txt", "F noext", "F sub/README", "F sub/k.CoB", "F trailing.", "F x.cbl.bak",
        "F y.bak.cbl"}},
      {"--hidden takes dot names, directories included",
       {{"cbl"}, false, true, {}},
       {"F .hdir/z.cbl", "F .hid.cbl", "F A.CBL", "F y.bak.cbl"}},
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WalkOptions options;
    options.selection = row.selection;
    EXPECT_EQ(filesOnly(walk(options)), row.files);
  }
}

TEST_F(Walk, OrdersEntriesByTheirBytesDepthFirst) {
  makeTree(dir.path(), {"Z.cbl", "_.cbl", "a.cbl", "a-b.cbl", "a0.cbl", "~.cbl", "\x80.cbl",
                        "\xc3\xa9.cbl", "a/x.cbl", "a.b/x.cbl", "a.b/empty/", "m/n/o.cbl"});
  // Names compare without a slash added for directories: "a" comes before "a-b.cbl", whereas "a/"
  // would come after "a.cbl", since 0x2F is above 0x2E. Bytes count as unsigned, which puts \x80
  // after "~". No D line is due for m or a.b/empty, as neither holds a selected file directly.
  EXPECT_EQ(walk({}), (Lines{"F Z.cbl", "F _.cbl", "F a/x.cbl", "D a", "F a-b.cbl", "F a.b/x.cbl",
                             "D a.b", "F a.cbl", "F a0.cbl", "F m/n/o.cbl", "D m/n", "F ~.cbl",
                             "F \x80.cbl", "F \xc3\xa9.cbl", "D ."}));
}

TEST_F(Walk, NumbersDirectoriesInTheOrderEntered) {
  makeTree(dir.path(), {"top/a/b/x.cbl", "top/a/y.cbl", "top/c/z.cbl", "top/w.cbl"});
  Walker walker(faulty, from({"top"}));
  std::vector<std::string> seen;
  WalkItem item;
  while (walker.next(item)) {
    if (item.kind == WalkItemKind::File) {
      seen.push_back(item.path + " in " + item.directory->path + " #" +
                     std::to_string(item.directory->id));
    }
  }
  // Ids follow the order directories are entered: a directory's is below everything inside it.
  EXPECT_EQ(seen, (Lines{"top/a/b/x.cbl in top/a/b #3", "top/a/y.cbl in top/a #2",
                         "top/c/z.cbl in top/c #4", "top/w.cbl in top #1"}));
}

TEST_F(Walk, PrintsPathsAsReachedFromEachPath) {
  makeTree(dir.path(), {"app/x.cbl", "app/sub/y.cbl", "top.cbl", "notes.txt", ".hid/z.cbl",
                        "dangling -> nowhere", "fifo|"});
  struct Row {
    const char* name;
    std::vector<std::string> paths;
    Lines items;
  };
  // Directories are told apart by their text here. "top.cbl" and "./notes.txt" both count under
  // "." and share one D line, but "app" and "app//sub/.." get one each although they are the same
  // place on disk. A D line waits until the next PATH belongs elsewhere, so the error for
  // "dangling" comes before "D .".
  const auto rows = std::to_array<Row>({
      {"no PATH: no leading ./",
       {},
       {"F app/sub/y.cbl", "D app/sub", "F app/x.cbl", "D app", "F top.cbl", "D ."}},
      {"dot",
       {"."},
       {"F ./app/sub/y.cbl", "D ./app/sub", "F ./app/x.cbl", "D ./app", "F ./top.cbl", "D ."}},
      {"a relative directory", {"app"}, {"F app/sub/y.cbl", "D app/sub", "F app/x.cbl", "D app"}},
      {"trailing slashes never double",
       {"app/", "app//"},
       {"F app/sub/y.cbl", "D app/sub", "F app/x.cbl", "D app", "F app/sub/y.cbl", "D app/sub",
        "F app/x.cbl", "D app"}},
      {"dotted relative", {"./app/sub"}, {"F ./app/sub/y.cbl", "D ./app/sub"}},
      {"a file PATH, whatever its name, under its own directory",
       {"app/x.cbl", "notes.txt"},
       {"F app/x.cbl [PATH]", "D app", "F notes.txt [PATH]", "D ."}},
      {"file PATHs of one directory share it",
       {"top.cbl", "./notes.txt", "app/x.cbl", "app//sub/../x.cbl"},
       {"F top.cbl [PATH]", "F ./notes.txt [PATH]", "D .", "F app/x.cbl [PATH]", "D app",
        "F app//sub/../x.cbl [PATH]", "D app//sub/.."}},
      {"a hidden PATH is walked", {".hid"}, {"F .hid/z.cbl", "D .hid"}},
      {"missing and dangling PATHs are errors in their place",
       {"missing", "top.cbl", "dangling", "app/sub"},
       {"E missing ENOENT [PATH]", "F top.cbl [PATH]", "E dangling ENOENT [PATH]", "D .",
        "F app/sub/y.cbl", "D app/sub"}},
      {"a FIFO PATH is a stream", {"fifo"}, {"F fifo [PATH] [stream]", "D ."}},
      {"\"-\" is standard input, under the working directory; ./- a name",
       {"-", "top.cbl", "./-"},
       {"F - [PATH] [stream]", "F top.cbl [PATH]", "E ./- ENOENT [PATH]", "D ."}},
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(walk(from(row.paths)), row.items);
  }
}

TEST_F(Walk, SkipsDanglingLinksAndNeverOpensSpecialFiles) {
  // In these lists "->" makes a symbolic link, a final "|" a FIFO and a final "=" a socket. The
  // link to itself cannot be resolved and is passed over like the dangling one, without an error
  // item.
  makeTree(dir.path(),
           {"f.cbl", "d/y.cbl", "link.cbl -> f.cbl", "linkdir -> d", "dangling.cbl -> nowhere",
            "self.cbl -> self.cbl", "fifo.cbl|", "sock.cbl=", "fifolink.cbl -> fifo.cbl"});
  // The pass with types has to come first, because hiding them lasts for the rest of the test.
  // Without types the walker must find out what each entry is, and the items must stay the same.
  for (const bool hideTypes : {false, true}) {
    SCOPED_TRACE(hideTypes ? "the directory gives no types" : "types from the directory");
    if (hideTypes) {
      faulty.hideEntryTypes();
    }
    EXPECT_EQ(walk({}), (Lines{"F d/y.cbl", "D d", "F f.cbl", "F link.cbl", "D ."}));
  }
  // The walk opens directories only, never a file.
  EXPECT_TRUE(faulty.namesGiven(TreeCall::OpenFile).empty());
  // Two walks of two directories. "linkdir" is missing because links to directories are not
  // entered unless `follow` is set.
  EXPECT_EQ(faulty.namesGiven(TreeCall::OpenDirectory), (Lines{".", "d", ".", "d"}));
}

TEST_F(Walk, StatsOnlyLinksWhenTheDirectoryGivesTypes) {
  makeTree(dir.path(), {"a/b/c.cbl", "a/d.cpy", "e.cbl", "f.txt", "g/", "l.cbl -> e.cbl"});
  // The listing already tells a, a/b and g from plain files, so they cost no further call. For a
  // link it says just that it is a link, and the target has to be looked up.
  EXPECT_EQ(filesOnly(walk({})), (Lines{"F a/b/c.cbl", "F a/d.cpy", "F e.cbl", "F l.cbl"}));
  EXPECT_EQ(faulty.namesGiven(TreeCall::StatAt), (Lines{".", "l.cbl"}));  // the PATH, the link
}

TEST_F(Walk, FollowEntersLinkedDirectoriesOnceAndEndsLoops) {
  // Holds three kinds of loop: "self" leads to its own directory, "up" to the parent, and p and r
  // lead to each other. With `follow`, r is entered from p as top/p/to-r, its link back to p is
  // dropped, and top/r is then passed over as already entered.
  makeTree(dir.path(), {"top/a-link -> d", "top/d/y.cbl", "top/d/up -> ..", "top/d/self -> .",
                        "top/p/to-r -> ../r", "top/p/p.cbl", "top/r/to-p -> ../p", "top/r/r.cbl"});
  WalkOptions options = from({"top"});
  EXPECT_EQ(walk(options), (Lines{"F top/d/y.cbl", "D top/d", "F top/p/p.cbl", "D top/p",
                                  "F top/r/r.cbl", "D top/r"}));
  options.follow = true;
  // Reached first through the link, d is not entered again under its own name.
  EXPECT_EQ(walk(options), (Lines{"F top/a-link/y.cbl", "D top/a-link", "F top/p/p.cbl",
                                  "F top/p/to-r/r.cbl", "D top/p/to-r", "D top/p"}));
}

TEST_F(Walk, ExcludesByNameOrByPrintedPathOrPathUnderItsRoot) {
  makeTree(dir.path(),
           {"keep/a.cbl", "skip/b.cbl", "deep/skip/c.cbl", "deep/d.cbl", "x.cbl", "y.cpy"});
  WalkOptions skipping;
  skipping.selection.excludes = {"skip"};
  // Run for its recorded calls, not its items. The names are read right after it, since the walks
  // below add to the same record.
  walk(skipping);
  const Lines opened = faulty.namesGiven(TreeCall::OpenDirectory);
  EXPECT_EQ(opened, (Lines{".", "deep", "keep"}));  // an excluded directory is not entered

  struct Row {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> excludes;
    Lines files;
  };
  const auto rows = std::to_array<Row>({
      {"a name matches at any depth",
       {},
       {"skip"},
       {"F deep/d.cbl", "F keep/a.cbl", "F x.cbl", "F y.cpy"}},
      {"a path as printed, without ./",
       {},
       {"deep/skip"},
       {"F deep/d.cbl", "F keep/a.cbl", "F skip/b.cbl", "F x.cbl", "F y.cpy"}},
      {"a path as printed, with ./, and the same path under the PATH",
       {"."},
       {"./deep/skip", "deep/d.cbl"},
       {"F ./keep/a.cbl", "F ./skip/b.cbl", "F ./x.cbl", "F ./y.cpy"}},
      {"a path under a PATH given, as without one", {"deep"}, {"skip/c.cbl"}, {"F deep/d.cbl"}},
      {"a star crosses slashes",
       {},
       {"*/skip"},
       {"F deep/d.cbl", "F keep/a.cbl", "F skip/b.cbl", "F x.cbl", "F y.cpy"}},
      {"case counts; several patterns",
       {},
       {"*.CPY", "*.cpy", "k*"},
       {"F deep/d.cbl", "F deep/skip/c.cbl", "F skip/b.cbl", "F x.cbl"}},
      {"never the PATHs themselves",
       {"skip", "y.cpy"},
       {"skip", "*.cpy"},
       {"F skip/b.cbl", "F y.cpy [PATH]"}},
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WalkOptions options = from(row.paths);
    options.selection.excludes = row.excludes;
    EXPECT_EQ(filesOnly(walk(options)), row.files);
  }
}

TEST_F(Walk, ReportsWhatCannotBeWalkedInItsPlace) {
  makeTree(dir.path(), {"a.cbl", "broken/x.cbl", "locked/y.cbl", "m.cbl", "stat.cbl -> a.cbl",
                        "stat.txt -> a.cbl", "z.cbl"});
  // The three failures strike at different steps: listing a directory already opened, opening one,
  // and looking up a link. Each gives one E line in sorted position, and the walk goes on with the
  // next entry.
  faulty.fail(TreeCall::ListDirectory, "broken", EIO);
  faulty.fail(TreeCall::OpenDirectory, "locked", EACCES);
  faulty.fail(TreeCall::StatAt, "stat.cbl", EACCES);
  // Its name is not selected, so the failed lookup is not reported.
  faulty.fail(TreeCall::StatAt, "stat.txt", EACCES);  // a link it would not take anyway
  EXPECT_EQ(walk({}), (Lines{"F a.cbl", "E broken EIO", "E locked EACCES", "F m.cbl",
                             "E stat.cbl EACCES", "F z.cbl", "D ."}));
  // The failure set for "locked" is still in force; met as a PATH, it carries the [PATH] mark.
  EXPECT_EQ(walk(from({"locked", "a.cbl"})),
            (Lines{"E locked EACCES [PATH]", "F a.cbl [PATH]", "D ."}));
}

TEST_F(Walk, ReportsADirectoryThatVanishesBeforeItsTurn) {
  makeTree(dir.path(), {"a/x.cbl", "b/y.cbl", "c/z.cbl"});
  Walker walker(faulty, {});
  Lines lines;
  WalkItem item;
  ASSERT_TRUE(walker.next(item));
  lines.push_back(render(item));
  // The top directory has been listed by now, as its entries come out sorted, so "b" is still
  // expected and its absence shows when its turn comes. The walk must go on to c.
  fs::remove_all(dir.path() / "b");
  while (walker.next(item)) {
    lines.push_back(render(item));
  }
  EXPECT_EQ(lines, (Lines{"F a/x.cbl", "D a", "E b ENOENT", "F c/z.cbl", "D c"}));
}

TEST_F(Walk, NeverMeasuresTheChosenFilesUnderAnyName) {
  makeTree(dir.path(), {"out.csv", "sub/out.csv -> ../out.csv", "sub/x.cbl", "tmp.cbl"});
  WalkOptions options = from({".", "out.csv", "tmp.cbl"});
  // Without `all`, out.csv would be left out for its extension and the test would prove nothing
  // about it.
  options.selection.all = true;
  options.neverMeasure = {identityOf("out.csv"), identityOf("tmp.cbl")};
  // Identity decides, not the name, so the link sub/out.csv is dropped along with the PATHs
  // themselves. They leave no item at all, and "." gets no D line because it gave no file.
  EXPECT_EQ(walk(options), (Lines{"F ./sub/x.cbl", "D ./sub"}));
  faulty.hideEntryTypes();
  EXPECT_EQ(walk(options), (Lines{"F ./sub/x.cbl", "D ./sub"}));
}

TEST_F(Walk, StopsWhereItWouldTakeTheOutputFileUnderAnyName) {
  makeTree(dir.path(),
           {"a/x.cbl", "b/out.cbl", "c/z.cbl", "c/zlink.cbl -> ../b/out.cbl", "d/w.cbl"});
  // A hard link has no target to follow: only device and inode show that d/hard.txt is the output
  // file. Its .txt name keeps it out of the default selection.
  ASSERT_EQ(::link((dir.path() / "b/out.cbl").c_str(), (dir.path() / "d/hard.txt").c_str()), 0);
  struct Row {
    const char* name;
    std::vector<std::string> paths;
    bool all;
    Lines items;
  };
  // O ends the walk at once: after b/out.cbl there is no "D b" and c is not reached. Selection
  // comes first, so d/hard.txt stops the walk just when `all` takes it.
  const auto rows = std::to_array<Row>({
      {"found by its own name, nothing after it",
       {"a", "b", "c"},
       false,
       {"F a/x.cbl", "D a", "O b/out.cbl"}},
      {"through a link", {"c"}, false, {"F c/z.cbl", "O c/zlink.cbl"}},
      {"a hard link the selection leaves out is no input", {"d"}, false, {"F d/w.cbl", "D d"}},
      {"a hard link the selection takes", {"d"}, true, {"O d/hard.txt"}},
      {"a PATH is the run's to check before the walk",
       {"b/out.cbl"},
       false,
       {"F b/out.cbl [PATH]", "D b"}},
  });
  for (const bool hideTypes : {false, true}) {
    if (hideTypes) {
      faulty.hideEntryTypes();
    }
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (hideTypes ? ", no types listed" : ""));
      WalkOptions options = from(row.paths);
      options.selection.all = row.all;
      options.outputFile = identityOf("b/out.cbl");
      EXPECT_EQ(walk(options), row.items);
    }
  }
}

TEST(WalkItemOpen, OpensFilesFromOtherThreadsAfterTheWalkMovesOn) {
  TempDir dir;
  for (int d = 0; d < 20; ++d) {
    for (int f = 0; f < 5; ++f) {
      const std::string name = "d" + std::to_string(d) + "/f" + std::to_string(f) + ".cbl";
      makeTree(dir.path(), {name});
    }
  }
  platform::PosixTreeSystem real;
  FaultyTreeSystem faulty(real);
  // Declared outside the block so that the items outlive the walker, and with them the directories
  // they need for openFile.
  std::vector<WalkItem> files;
  {
    WalkOptions options;
    options.paths = {dir.path().string()};
    // Far fewer than the 20 directories, so the descriptors counted below are held by the items
    // and not by the walker.
    options.openDirectoryLimit = 2;
    Walker walker(faulty, options);
    WalkItem item;
    while (walker.next(item)) {
      if (item.kind == WalkItemKind::File) {
        files.push_back(std::move(item));
      }
      item = WalkItem{};
    }
  }
  ASSERT_EQ(files.size(), 100U);
  EXPECT_EQ(faulty.openDescriptors(), 20);  // one per directory, held by its files
  std::vector<std::thread> workers;
  // One slot for each worker, so they can write without a lock; the slots are read after the
  // joins.
  std::vector<std::string> wrong(4);
  for (std::size_t w = 0; w < 4; ++w) {
    workers.emplace_back([&, w] {
      // A step of 4 gives each index to one worker and spreads a directory's five files over the
      // threads: 0 to 4 go to workers 0, 1, 2, 3 and 0. A shared directory is thus used and
      // released from several threads.
      for (std::size_t i = w; i < files.size(); i += 4) {
        const platform::Result opened = files[i].openFile();
        std::string content(64, '\0');
        const ssize_t got =
            opened.ok() ? ::read(static_cast<int>(opened.value), content.data(), content.size())
                        : -1;
        // Cuts the buffer to what was read, or the NULs left in it would spoil the comparison. A
        // failed open or read leaves it empty, which counts as wrong.
        content.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        if (opened.ok()) {
          (void)files[i].handle->system().closeDescriptor(static_cast<int>(opened.value));
        }
        // makeTree gives a file its own relative path as content, so the text read shows which
        // file was opened. The 1 steps over the slash after the temporary directory.
        const std::string expected = files[i].path.substr(dir.path().string().size() + 1);
        if (content != expected) {
          wrong[w] += files[i].path + " ";
        }
        files[i] = WalkItem{};  // the last file of a directory closes it, in this thread
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  EXPECT_EQ(wrong, std::vector<std::string>(4));
  // The files opened and the directories held must all be closed by now.
  EXPECT_EQ(faulty.openDescriptors(), 0);
}

}  // namespace
}  // namespace loctaly::scan
