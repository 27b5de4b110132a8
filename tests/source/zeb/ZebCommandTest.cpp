// The host's command line, run from a shell as a user runs it: packing and
// unpacking a folder of odd names, what it prints, its exit status for
// every kind of failure, and the README's first commands as written.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Document.h"
#include "platform/host/StreamUtil.h"
#include "source/components/zeb/IZEBUtils.h"
#include "tests/source/zeb/UCFTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the zeb executable through a shell and checks its exit status, standard output and standard
// error. Quote makes a string into one shell word, Zeb builds a command line from quoted
// arguments, and Shell runs that line, or one a test wrote itself, in a chosen folder and returns
// an Outcome. Most tests first lay out files in the scratch folder, then run zeb and compare
// messages or the resulting tree. Status 0 stands for success, 1 for work that failed and 2 for a
// command line that could not be understood.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What one run left behind. The status stays at -1 until RunCommand's result is stored.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The plug-in is loaded in this process too, to write resource files.
class ZebCommandTest : public ucftest::UCFTest {
 protected:
  // Runs zeb with the arguments in `cwd` (the scratch folder by default).
  Outcome Zeb(const std::vector<std::string>& args, const fs::path& cwd = {}) {
    std::string command = Quote(ZEB_COMMAND_PATH);
    // Quoting the arguments one by one keeps spaces, line breaks and leading dashes inside a
    // single argument, as the odd names below need.
    for (const std::string& arg : args) command += " " + Quote(arg);
    return Shell(command, cwd);
  }

  // Takes raw shell text, so callers quote their own paths and may add redirections. The 2> is
  // appended at the end, so in a chain joined by && it catches the errors of the last command.
  Outcome Shell(const std::string& command, const fs::path& cwd = {}) {
    // An absolute path in the scratch folder, because the command changes folder before the
    // redirection opens it. Each run overwrites it, so it is read back at once.
    const fs::path err = dir() / "stderr.txt";
    Outcome outcome;
    outcome.status = testsupport::RunCommand(
        "{ cd " + Quote((cwd.empty() ? dir() : cwd).string()) + " && " + command + " 2>" + Quote(err.string()) + "; }",
        &outcome.out);
    outcome.err = testsupport::ReadFile(err);
    return outcome;
  }

  // Every file below root with its bytes, as `find` and `cat` see them.
  std::string Contents(const fs::path& root) {
    std::string out;
    // META-INF and mimetype belong to the package and have no counterpart in the source folder, so
    // they are left out. LC_ALL=C makes the order independent of the locale, and IFS= with read -r
    // keeps leading blanks and backslashes in names.
    testsupport::RunCommand("cd " + Quote(root.string()) +
                                " && find . -type f -not -path './META-INF/*' -not -name mimetype | LC_ALL=C sort |"
                                " while IFS= read -r f; do printf '%s ' \"$f\"; cksum < \"$f\"; done",
                            &out);
    return out;
  }
};

TEST_F(ZebCommandTest, PackAndUnpackKeepATreeOfOddNamesAndSayWhatTheyDid) {
  const fs::path root = dir() / "my folder";
  testsupport::WriteFile(root / "plain.txt", "plain");
  testsupport::WriteFile(root / "-starts with a dash", "dash");
  testsupport::WriteFile(root / "it's quoted \"twice\".txt", "quotes");
  testsupport::WriteFile(root / "d\xC3\xA9j\xC3\xA0 vu" / "\xE6\x97\xA5\xE6\x9C\xAC.txt", "non-ASCII");
  testsupport::WriteFile(root / "deep" / "er" / "empty", "");
  testsupport::WriteFile(root / "new\nline", "n");
  testsupport::WriteFile(root / "deep" / "big.bin", std::string(3 << 20, 'z'));
  // The target is relative to the link's own folder, so it leads to the plain.txt beside it. The
  // pack follows it and counts its 5 bytes.
  fs::create_symlink("plain.txt", root / "link to plain");

  const Outcome packed = Zeb({"pack", "my folder", "into", "out.ucf"});
  ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
  EXPECT_EQ(packed.err, "");
  const std::string absolute = (dir() / "my folder").string();
  // The arguments were relative, but the message gives absolute paths.
  EXPECT_EQ(packed.out.substr(0, packed.out.find('\n')), "Packing " + absolute + " into " + (dir() / "out.ucf").string());
  EXPECT_NE(packed.out.find("\n  deep/big.bin (3145728 bytes)\n"), std::string::npos) << packed.out;
  EXPECT_NE(packed.out.find("\n  d\xC3\xA9j\xC3\xA0 vu/\xE6\x97\xA5\xE6\x9C\xAC.txt (9 bytes)\n"), std::string::npos);
  EXPECT_NE(packed.out.find("\n  new\\nline (1 bytes)\n"), std::string::npos) << "one line a file";
  // The seven files hold 5, 4, 6, 9, 0, 1 and 3145728 bytes, and the link adds 5 more: 8 files and
  // 3145758 bytes.
  EXPECT_NE(packed.out.find("\nPacked 8 files (3145758 bytes) into "), std::string::npos) << packed.out;

  // The upper-case INTO shows that the keyword is matched without regard to case.
  const Outcome unpacked = Zeb({"unpack", "out.ucf", "INTO", "back"});
  ASSERT_EQ(unpacked.status, 0) << unpacked.out << unpacked.err;
  EXPECT_NE(unpacked.out.find("\n  it's quoted \"twice\".txt\n"), std::string::npos) << unpacked.out;
  EXPECT_NE(unpacked.out.find("\nUnpacked "), std::string::npos);
  // The link comes back as the file it led to.
  fs::remove(root / "link to plain");
  // The link has to go first: writing through it would change plain.txt and leave a link, which
  // the -type f in Contents passes over.
  testsupport::WriteFile(root / "link to plain", "plain");
  EXPECT_EQ(Contents(dir() / "back"), Contents(root));

  // Packs again over the existing out.ucf, so this also shows that an earlier package does not
  // stop the run.
  const Outcome quiet = Zeb({"--quiet", "pack", "my folder", "into", "out.ucf"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out + quiet.err, "");
}

// A folder or package whose own name holds a line break or a tab: every
// line zeb prints stays one line, success or failure.
TEST_F(ZebCommandTest, NamesWithControlCharactersKeepEachMessageOnOneLine) {
  testsupport::WriteFile(dir() / "two\nlines" / "a.txt", "a");
  testsupport::WriteFile(dir() / "tab\tbed.txt", "no package");
  const Outcome packed = Zeb({"pack", "two\nlines", "into", "out\r.ucf"});
  ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
  const Outcome unpacked = Zeb({"unpack", "out\r.ucf", "into", "back\x01"});
  ASSERT_EQ(unpacked.status, 0) << unpacked.out << unpacked.err;
  const Outcome failed = Zeb({"unpack", "tab\tbed.txt", "into", "back\x01"});
  EXPECT_EQ(failed.status, 1);
  const Outcome imported = Zeb({"import-resources", "tab\tbed.txt"});
  EXPECT_EQ(imported.status, 1);
  // Line breaks and tabs are shown as \n and \t, other control characters as two hex digits, so a
  // carriage return reads \x0D. The one packed file comes back as three because unpacking also
  // counts the package's own entries.
  const std::string expected[] = {
      "Packing " + (dir() / "two\\nlines").string() + " into " + (dir() / "out\\x0D.ucf").string() + "\n",
      "Packed 1 files (1 bytes) into " + (dir() / "out\\x0D.ucf").string() + " (",
      "Unpacking " + (dir() / "out\\x0D.ucf").string() + " into " + (dir() / "back\\x01").string() + "\n",
      "\nUnpacked 3 files (",
  };
  const std::string printed = packed.out + unpacked.out;
  for (const std::string& line : expected) EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
  for (const Outcome* outcome : {&failed, &imported}) {
    // Exactly one line break means one message line with its ending; a raw line break from a name
    // would raise the count.
    EXPECT_EQ(std::count(outcome->err.begin(), outcome->err.end(), '\n'), 1) << outcome->err;
    EXPECT_NE(outcome->err.find((dir() / "tab\\tbed.txt").string()), std::string::npos) << outcome->err;
  }
}

TEST_F(ZebCommandTest, EachFailureHasItsExitStatusAndSaysWhatWentWrong) {
  testsupport::WriteFile(dir() / "folder" / "a.txt", "a");
  testsupport::WriteFile(dir() / "text.txt", "no package");
  // On this file system a backslash is an ordinary character in a name, but a package cannot keep
  // it, which gives the bad-argument row below.
  testsupport::WriteFile(dir() / "unkeepable" / "back\\slash", "b");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // found on standard error
  };
  // The rows with status 2 fail on the command line itself; those with status 1 are well formed
  // and fail at the work. Several share the targets x.ucf and out, so the checks after the loop
  // cover them together.
  const Case cases[] = {
      {{}, 2, "zeb: no command given"},
      {{"pack", "folder"}, 2, "usage: pack FOLDER into FILE"},
      {{"pack", "folder", "onto", "x.ucf"}, 2, "usage: pack FOLDER into FILE"},
      {{"unpack", "x.ucf", "into"}, 2, "usage: unpack FILE into FOLDER"},
      {{"import-resources"}, 2, "usage: import-resources FILE"},
      {{"frobnicate", "x"}, 2, "unknown command frobnicate"},
      {{"--bogus", "pack", "folder", "into", "x.ucf"}, 2, "unknown option --bogus"},
      {{"--module"}, 2, "--module needs a path"},
      {{"unpack", "missing.ucf", "into", "out"}, 1, "failed: kUCFErrorFailed (1): the work could not be done: "},
      {{"unpack", "text.txt", "into", "out"}, 1, "failed: kUCFErrorInvalidPackage (4): the file is not a UCF package"},
      {{"unpack", "text.txt", "into", "text.txt"}, 1, "text.txt is not a folder"},
      {{"pack", "nothing", "into", "x.ucf"}, 1, "kUCFErrorFailed (1): the work could not be done: "},
      {{"pack", "folder", "into", "folder/inner.ucf"}, 1,
       "failed: kScriptErrorBadParameter (0xF00503): a parameter cannot be used: "},
      {{"pack", "folder", "into", "."}, 1, "is a folder, or lies inside"},
      {{"pack", "unkeepable", "into", "x.ucf"}, 1,
       "failed: kUCFErrorBadArgument (2): a file name cannot be kept in a package: "},
      {{"--module", "/nonexistent/libzeb.so", "pack", "folder", "into", "x.ucf"}, 1,
       "zeb: the plug-in module /nonexistent/libzeb.so could not be loaded"},
  };
  for (const Case& c : cases) {
    std::string row;
    for (const std::string& arg : c.args) row += arg + " ";
    const Outcome outcome = Zeb(c.args);
    EXPECT_EQ(outcome.status, c.status) << row << "\n" << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << row << "\n" << outcome.err;
    // Only a misused command line brings up the usage text on standard error; failed work does not
    // have to.
    if (c.status == 2) {
      EXPECT_NE(outcome.err.find("Usage: zeb"), std::string::npos) << row;
    }
  }
  // A failed run must leave no partial package and no newly made target folder.
  EXPECT_FALSE(fs::exists(dir() / "x.ucf"));
  EXPECT_FALSE(fs::exists(dir() / "folder" / "inner.ucf"));
  EXPECT_FALSE(fs::exists(dir() / "out"));

  // Help that was asked for is a success and goes to standard output, unlike the usage text
  // printed after a mistake.
  const Outcome help = Zeb({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: zeb [--quiet] [--module PATH] COMMAND\n", 0), 0u) << help.out;
}

// A listing that could not be printed is a failure, though the work is done.
TEST_F(ZebCommandTest, OutputThatCannotBeWrittenFailsTheRun) {
  // Writes to this Linux device fail as if the disk were full; other systems may not have it.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  testsupport::WriteFile(dir() / "folder" / "a.txt", "a");
  const std::string zeb = Quote(ZEB_COMMAND_PATH);
  // These strings are left unquoted so that the shell splits them into separate arguments.
  for (const std::string args : {"pack folder into x.ucf", "--help"}) {
    const Outcome outcome = Shell(zeb + " " + args + " >/dev/full");
    EXPECT_EQ(outcome.status, 1) << args << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find("zeb: standard output could not be written"), std::string::npos)
        << args << "\n" << outcome.err;
  }
  // The package was written before the listing failed, so a status of 1 here does not mean the
  // work was undone.
  EXPECT_TRUE(fs::exists(dir() / "x.ucf"));
  EXPECT_EQ(Shell(zeb + " -q pack folder into y.ucf >/dev/full").status, 0) << "nothing to print, nothing lost";
}

// What the user cannot read or write is named, beside the code: as root
// the test runs zeb as nobody, whom the owner's rights do bind.
TEST_F(ZebCommandTest, WhatCannotBeReadOrWrittenIsNamed) {
  const fs::path base = dir() / "rights";
  testsupport::WriteFile(base / "files" / "a.txt", "a");
  testsupport::WriteFile(base / "files" / "deep" / "secret.txt", "s");
  testsupport::WriteFile(base / "folders" / "a.txt", "a");
  testsupport::WriteFile(base / "folders" / "locked" / "b.txt", "b");
  testsupport::WriteFile(base / "clean" / "c.txt", "c");
  fs::create_directories(base / "out");
  fs::create_directories(base / "tmp");
  std::string prefix;
  // Root is not held back by permission bits, so the cases below would succeed. The harmless
  // command `true` first finds out whether switching user works here at all.
  if (geteuid() == 0) {
    std::string log;
    if (testsupport::RunCommand("setpriv --reuid=65534 --regid=65534 --clear-groups true", &log) != 0) {
      GTEST_SKIP() << "cannot run as another user: " << log;
    }
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // Only the scratch folders above lack the right to pass through.
    for (fs::path p = base.parent_path(); p.has_relative_path(); p = p.parent_path()) {
      if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none) {
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
      }
    }
    fs::permissions(base, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // The tree belongs to root, so the other user depends on the others bits. They are opened
    // here, before single entries are shut below; the other way round this loop would undo the
    // closing.
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
      fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
    fs::permissions(base / "out", fs::perms::all);
    fs::permissions(base / "tmp", fs::perms::all);
  }
  // The prefix is empty for an ordinary user. TMPDIR points to a folder zeb can write to, so a
  // shut temporary folder cannot be the cause until the last case.
  const std::string zeb = prefix + "env TMPDIR=" + Quote((base / "tmp").string()) + " " + Quote(ZEB_COMMAND_PATH);
  // Made while secret.txt can still be read, because the unpack cases need a valid package.
  const Outcome packed = Shell(zeb + " -q pack " + Quote((base / "files").string()) + " into " +
                               Quote((base / "out" / "good.ucf").string()));
  ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
  // Passed over by the pack, so never the reason it failed.
  fs::create_symlink(base / "gone", base / "clean" / "dangling");
  fs::permissions(base / "files" / "deep" / "secret.txt", fs::perms::none);
  fs::permissions(base / "folders" / "locked", fs::perms::none);
  fs::create_directories(base / "closed");
  // The folder can be listed and entered but not written to, by its owner or by others.
  fs::permissions(base / "closed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
  // The message names the very entry that is shut, not the folder given as argument. For
  // closed/new/deeper, where neither new nor deeper exists, that is closed, the nearest folder
  // there is.
  const struct {
    std::string args;
    std::string says;  // after the code's name and reason
  } cases[] = {
      {"pack files into out/x.ucf", ": " + (base / "files" / "deep" / "secret.txt").string() + " cannot be read\n"},
      {"pack folders into out/y.ucf", ": " + (base / "folders" / "locked").string() + " cannot be read\n"},
      {"pack clean into closed/z.ucf", ": " + (base / "closed").string() + " cannot be written\n"},
      {"unpack out/good.ucf into closed", ": " + (base / "closed").string() + " cannot be written\n"},
      {"unpack out/good.ucf into closed/new/deeper", ": " + (base / "closed").string() + " cannot be written\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Shell("cd " + Quote(base.string()) + " && " + zeb + " " + c.args);
    EXPECT_EQ(outcome.status, 1) << c.args << "\n" << outcome.out << outcome.err;
    EXPECT_EQ(outcome.err.rfind("zeb: ", 0), 0u) << outcome.err;
    // The text must end with the path and reason, and be longer than that ending, since the code's
    // name comes before it.
    EXPECT_TRUE(outcome.err.size() > c.says.size() && outcome.err.ends_with(c.says)) << c.args << "\n" << outcome.err;
  }
  // The package library's scratch folder is named when it is the one shut.
  const Outcome shut = Shell("cd " + Quote(base.string()) + " && " + prefix + "env TMPDIR=" +
                             Quote((base / "closed").string()) + " " + Quote(ZEB_COMMAND_PATH) +
                             " pack clean into out/t.ucf");
  // The clean folder can be read and out can be written to, so the temporary folder is the one
  // thing left to fail.
  EXPECT_EQ(shut.status, 1) << shut.out << shut.err;
  EXPECT_TRUE(shut.err.ends_with(": the temporary folder " + (base / "closed").string() + " cannot be written\n"))
      << shut.err;
  // A folder without any rights cannot be listed or emptied even by its owner, so its rights are
  // given back to let the tree be removed.
  fs::permissions(base / "folders" / "locked", fs::perms::owner_all);
}

// The lines of the README's Quick start that run zeb, run as they stand
// from a folder laid out like a fresh clone's after ./setup.sh.
TEST_F(ZebCommandTest, TheReadmesFirstCommandsRunAsWritten) {
  std::ifstream readme(testsupport::SourceDir() / "README.md");
  ASSERT_TRUE(readme);
  std::vector<std::string> commands;
  for (std::string line; std::getline(readme, line);) {
    // Searching backwards from position 0 matches at the start of the line only, so mentions of
    // zeb inside running text are not taken as commands.
    if (line.rfind("build/bin/zeb ", 0) != 0) continue;
    // Cuts off a trailing remark set apart by two spaces and a hash. Without one, find returns
    // npos and the whole line is kept.
    commands.push_back(line.substr(0, line.find("  #")));
  }
  // Without this, a README whose commands had changed form would give an empty list and a test
  // that passes without running anything.
  ASSERT_GE(commands.size(), 2u) << "the Quick start runs zeb";
  const fs::path clone = dir() / "clone";
  fs::create_directories(clone / "build" / "bin");
  fs::create_directory_symlink(testsupport::SourceDir() / "examples", clone / "examples");
  fs::create_symlink(ZEB_COMMAND_PATH, clone / "build" / "bin" / "zeb");
  // Run in the README's order and in the same folder, so a later command can use what an earlier
  // one produced.
  for (const std::string& command : commands) {
    const Outcome outcome = Shell(command, clone);
    EXPECT_EQ(outcome.status, 0) << command << "\n" << outcome.out << outcome.err;
    EXPECT_EQ(outcome.err, "") << command;
  }
}

TEST_F(ZebCommandTest, ImportedResourcesAreNamedOneALine) {
  const fs::path file = dir() / "colours.fvrs";
  // A fatal failure inside a helper returns from the helper alone; the wrapper stops this test
  // too, so it does not go on without its file.
  ASSERT_NO_FATAL_FAILURE(ucftest::WriteSampleResourceFile(file));
  const Outcome imported = Zeb({"import-resources", "colours.fvrs"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The whole output is compared, so the order of the names and the absence of any further line
  // are fixed as well.
  EXPECT_EQ(imported.out, "  CharacterStyle/Quote\n  Color/Sea\nImported 2 resources from " + file.string() +
                              " into a new document\n");
  // A file that cannot be read and one that is read but holds no resources both end with status 1;
  // the error name and number tell them apart.
  const Outcome missing = Zeb({"import-resources", "none.fvrs"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("kZEBCannotReadResourceFileError (0x1EC17): the resource file cannot be read"),
            std::string::npos)
      << missing.err;
  testsupport::WriteFile(dir() / "text.fvrs", "no resources here");
  const Outcome text = Zeb({"import-resources", "text.fvrs"});
  EXPECT_EQ(text.status, 1) << text.out;
  EXPECT_NE(text.err.find("zeb: import-resources " + (dir() / "text.fvrs").string() +
                          " failed: kFVXNotASnippetError (0x1B4F2): the file holds no resources"),
            std::string::npos)
      << text.err;
}

}  // namespace
