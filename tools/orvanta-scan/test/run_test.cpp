// Tests of the whole run on every system: reports in order, folders, jobs, the progress line, a
// broken output. What needs POSIX's own calls (a child process, its descriptor limit, the read
// seam) is in run_posix_test.cpp.
#include "exit_codes.h"
#include "run.h"
#include "descriptors.h"
#include "escape.h"
#include "scan_test_support.h"

#include "path_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::scan {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// The first row has everything that calls for the line, and each later row changes one field of
// it: no terminal, then quiet, then no walk, then a pipe. A row that fails therefore points at the
// one condition that ShowsProgress lost.
TEST(ShowsProgress, OnlyForAWalkOnATerminalUnlessQuiet) {
  struct Case {
    bool recursive, terminal, pipe, quiet, shown;
  };
  for (const Case c : {Case{true, true, false, false, true}, Case{true, false, false, false, false},
                       Case{true, true, false, true, false}, Case{false, true, false, false, false},
                       Case{true, true, true, false, false}}) {
    Options options;
    options.recursive = c.recursive;
    options.quiet = c.quiet;
    EXPECT_EQ(ShowsProgress(options, c.terminal, c.pipe), c.shown)
        << "recursive " << c.recursive << ", terminal " << c.terminal << ", pipe " << c.pipe << ", quiet " << c.quiet;
  }
}


// The whole run.

TEST_F(ScanCliTest, RunReportsEachFileAndGoesOnAfterFailures) {
  const std::string good = Write("good.ai", "%!" + kHeader);
  // A hundred letters with no header are an answer, not a failure: the file is reported with 不明 in
  // both columns and the status stays kExitInspected.
  const std::string plain = Write("plain.eps", std::string(100, 'p'));
  const std::string two = Write("two.eps", kNoLineTwo);

  const RunOutcome all = RunWith({good, plain});
  EXPECT_EQ(all.status, kExitInspected);
  EXPECT_EQ(all.out, good + "\tAdobe Illustrator(R) 24.0\t24.1.2\n" + plain + "\t不明\t不明\n");
  EXPECT_EQ(all.err, "");

  const std::string notes = Write("notes.txt", "text");
  // The refused file comes first and the failing one sits between two that succeed, so a run that
  // stopped at either would lose a line of the expected output.
  const RunOutcome mixed = RunWith({notes, good, two, plain});
  EXPECT_EQ(mixed.status, kExitSomeFailed);
  EXPECT_EQ(mixed.out, good + "\tAdobe Illustrator(R) 24.0\t24.1.2\n" + plain + "\t不明\t不明\n");
  EXPECT_EQ(mixed.err, notes + ": not an .ai or .eps file\n" + two +
                           ": リストのインデックスが範囲を超えています (2)\n");

  // In JSON a refusal is a record among the others, in its argument's place. Standard error stays
  // empty, and only the status and the error fields tell of the failure.
  const RunOutcome json = RunWith({"--json", notes, good});
  EXPECT_EQ(json.status, kExitSomeFailed);
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(json.out,
            "{\"path\":" + JsonString(PathText(notes)) +
            ",\"pathBytes\":null,\"entry\":null,\"entryBytes\":null,\"found\":false,"
            "\"fileVersion\":null,\"creatorVersion\":null,"
            "\"error\":\"not an .ai or .eps file\",\"errorKind\":\"ERefused\"}\n"
            "{\"path\":" + JsonString(PathText(good)) +
            ",\"pathBytes\":null,\"entry\":null,\"entryBytes\":null,\"found\":true,\"fileVersion\":"
            "\"Adobe Illustrator(R) 24.0\",\"creatorVersion\":\"24.1.2\",\"error\":null,\"errorKind\":null}\n");

  const RunOutcome csv = RunWith({"--csv", notes, good, two});
  EXPECT_EQ(csv.status, kExitSomeFailed);
  EXPECT_EQ(csv.err, "");
  // The output opens with the UTF-8 byte order mark and its rows end in CR LF. The row of two.eps
  // keeps what was read before the failure: found is true and fileVersion is Tool 1.0, while
  // creatorVersion is empty and the error columns are filled.
  EXPECT_EQ(csv.out, "\xEF\xBB\xBFpath,entry,found,fileVersion,creatorVersion,error,errorKind\r\n" +
                     Escaped(notes) + ",,false,,,not an .ai or .eps file,ERefused\r\n" +
                         Escaped(good) + ",,true,Adobe Illustrator(R) 24.0,24.1.2,,\r\n" + Escaped(two) +
                         ",,true,Tool 1.0,,リストのインデックスが範囲を超えています (2),EStringListError\r\n");
}

TEST_F(ScanCliTest, RunWalksFoldersOnlyWhenAsked) {
  const std::string folder = PathOf("art"), s = Separator();
  // b.eps is written before a.ai, but the report below expects a.ai first, so the order comes from
  // the names and not from when the files were made.
  Write("art/b.eps", std::string(50, 'q'));
  Write("art/a.ai", "%!" + kHeader);
  Write("art/readme.txt", "not inspected, not mentioned");

  const RunOutcome walked = RunWith({"-r", folder});
  EXPECT_EQ(walked.status, kExitInspected);
  EXPECT_EQ(walked.out, folder + s + "a.ai\tAdobe Illustrator(R) 24.0\t24.1.2\n" + folder + s +
                            "b.eps\t不明\t不明\n");
  EXPECT_EQ(walked.err, "");

  // Without -r a folder is a path like any other, and its name is refused; one more line names
  // -r. A folder with an accepted name fails to open, and gets the same line.
  const std::string hint = " is a folder; -r inspects the .ai and .eps files in it\n";
  fs::create_directory(dir_ / "art" / "x.ai");
  const RunOutcome plain = RunWith({folder, folder + s + "x.ai", folder + s + "a.ai"});
  EXPECT_EQ(plain.status, kExitSomeFailed);
  EXPECT_EQ(plain.out, folder + s + "a.ai\tAdobe Illustrator(R) 24.0\t24.1.2\n");
  EXPECT_EQ(plain.err, folder + ": not an .ai or .eps file\norvanta-scan: " + folder + hint +
                           folder + s + "x.ai: ファイル " + folder + s + "x.ai は開けません。 " +
                           Reasons().folderAsFile + " \n" + "orvanta-scan: " + folder + s + "x.ai" + hint);
  // The refusal itself moves into the JSON output, but the advice about -r is no record of a file,
  // so it still goes to standard error and is all that is found there.
  const RunOutcome json = RunWith({"--json", folder});
  EXPECT_EQ(json.err, "orvanta-scan: " + folder + hint);
  fs::remove(dir_ / "art" / "x.ai");

  // With -r a file argument is still inspected, refused or not.
  const RunOutcome file = RunWith({"-r", folder + s + "a.ai", folder + s + "readme.txt"});
  // The walk above passed over readme.txt in silence. Named as an argument, the same file is
  // refused with a message and makes the status kExitSomeFailed.
  EXPECT_EQ(file.status, kExitSomeFailed);
  EXPECT_EQ(file.out, folder + s + "a.ai\tAdobe Illustrator(R) 24.0\t24.1.2\n");
  EXPECT_EQ(file.err, folder + s + "readme.txt: not an .ai or .eps file\n");
}

TEST_F(ScanCliTest, RunWithJobsGivesWhatOneJobGivesInTheSameOrder) {
  // Enough files to fill the window of work under way many times over, among them files
  // without a header, with a missing line, and a folder that cannot be opened between them:
  // every error stays in its place.
  const std::string folder = PathOf("art"), s = Separator();
  // The remainder by 5 spreads the files over folders a to e, and adding 1000 gives every name
  // four digits, so that sorting by name is also sorting by number within a folder.
  for (int i = 0; i < 300; ++i) {
    const std::string name = "art/" + std::string(1, static_cast<char>('a' + i % 5)) + "/" +
                             std::to_string(1000 + i);
    // This test comes before the one for 11, so 0 and 187, which both divide, become failing
    // files. The multiples of 17 below 300 run from 0 to 289, which makes 18 files with a missing
    // line.
    if (i % 17 == 0) {
      Write(name + ".eps", "%!PS-Adobe-3.0\n%%Creator: one line only\n");
    } else if (i % 11 == 0) {
      Write(name + ".ai", std::string(40, 'n'));
    } else {
      // Each file carries its own number in both versions, so a result paired with another file's
      // path would change the output and not pass unnoticed.
      Write(name + ".ai", "%!PS-Adobe-3.0\n%%Creator: Tool " + std::to_string(i) + "\n" +
                              "%%AI8_CreatorVersion: " + std::to_string(i) + ".0\n");
    }
  }
  fs::create_directory(dir_ / "art" / "c" / "z.ai");  // a folder with a candidate name is walked
  const LockedFolder locked(dir_ / "art" / "c" / "z.ai" / "locked");
  // The run with one job is the reference for those below. The missing file is given after the
  // folder, so its failure has to wait until the whole walk has been reported.
  const RunOutcome one = RunWith({"-r", "-j", "1", folder, PathOf("missing.ai")});
  EXPECT_EQ(one.status, kExitSomeFailed);
  // Only the 18 files with a missing line give no output line. Those without a header still give
  // one, with 不明, and the locked folder and the missing file appear among the errors alone, which
  // leaves 282 lines.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 300 - 18);
  EXPECT_NE(one.err.find(s + "z.ai" + s + "locked: " + locked.Reason() + "\n"), std::string::npos) << one.err;
  for (const char* jobs : {"2", "3", "16"}) {
    const RunOutcome many = RunWith({"-r", "-j", jobs, folder, PathOf("missing.ai")});
    EXPECT_EQ(many.status, one.status) << jobs;
    EXPECT_EQ(many.out, one.out) << jobs;
    EXPECT_EQ(many.err, one.err) << jobs;
    // JSON puts file failures in the output beside the answers, so this one comparison also checks
    // how the two are interleaved, which separate out and err texts cannot show.
    const RunOutcome json = RunWith({"--json", "-r", "-j", jobs, folder});
    EXPECT_EQ(json.out, RunWith({"--json", "-r", "-j1", folder}).out) << jobs;
  }
  // Every file inspected: status 0 with jobs too.
  for (int i = 0; i < 40; ++i) Write("good/" + std::to_string(i) + ".ai", "%!" + kHeader);
  const RunOutcome good = RunWith({"-r", "-j", "4", PathOf("good")});
  EXPECT_EQ(good.status, kExitInspected);
  EXPECT_EQ(std::count(good.out.begin(), good.out.end(), '\n'), 40);
  EXPECT_EQ(good.err, "");
}

// The kinds are chosen by the first divisor that matches, so 115 is a folder although 5 divides
// it, 91 is a missing file although 7 does, and 35 is a refused text file.
TEST_F(ScanCliTest, JobsKeepTheOrderOfAnyListOfPaths) {
  // Paths as arguments and from a list, without -r: answers, refusals, failures and the advice
  // after a folder each in its place, whatever the number of jobs.
  std::vector<std::string> paths;
  // Paths 0 to 99 become arguments and 100 to 199 go into this text, one a line, for --files-from.
  // Both halves hold every kind of path, so each source of paths meets answers and failures alike.
  std::string list;
  for (int i = 0; i < 200; ++i) {
    std::string path;
    if (i % 23 == 0) {
      path = PathOf("folder" + std::to_string(i));
      fs::create_directory(dir_ / ("folder" + std::to_string(i)));
    } else if (i % 13 == 0) {
      // Nothing is written under this name: its ending is accepted, so the failure comes from
      // opening the file and not from refusing the name.
      path = PathOf("gone" + std::to_string(i) + ".ai");
    } else if (i % 7 == 0) {
      path = Write("notes" + std::to_string(i) + ".txt", "x");
    } else if (i % 5 == 0) {
      path = Write("two" + std::to_string(i) + ".eps", kNoLineTwo);
    } else {
      path = Write(std::to_string(i) + ".ai", "%!PS-Adobe-3.0\n%%Creator: Tool " + std::to_string(i) +
                                                 "\n%%AI8_CreatorVersion: " + std::to_string(i) + "\n");
    }
    (i < 100 ? paths.push_back(path) : void(list += path + "\n"));
  }
  Write("list", list);
  std::vector<std::string> arguments = paths;
  arguments.insert(arguments.end(), {"--files-from", PathOf("list")});
  // The reference run names no number of jobs, so it uses the default; the loop then includes 1,
  // which ties the default to a single job as well.
  const RunOutcome one = RunWith(arguments);
  EXPECT_EQ(one.status, kExitSomeFailed);
  // Comparing runs only shows that they agree. This line makes sure that the advice is there at
  // all; 23 is below 100, so that folder was given as an argument.
  EXPECT_NE(one.err.find("folder23 is a folder; -r inspects"), std::string::npos) << one.err;
  for (const char* jobs : {"1", "2", "7", "32"}) {
    std::vector<std::string> with_jobs = arguments;
    with_jobs.insert(with_jobs.begin(), {"-j", jobs});
    const RunOutcome many = RunWith(with_jobs);
    EXPECT_EQ(many.status, one.status) << jobs;
    EXPECT_EQ(many.out, one.out) << jobs;
    EXPECT_EQ(many.err, one.err) << jobs;
    with_jobs.insert(with_jobs.begin(), "--json");
    std::vector<std::string> json = arguments;
    json.insert(json.begin(), "--json");
    EXPECT_EQ(RunWith(with_jobs).out, RunWith(json).out) << jobs;
  }
}

TEST_F(ScanCliTest, TheSummaryCountsFilesInspectedFailedAndPassedOver) {
  EXPECT_TRUE(ShowsSummary(Options{}, true));
  EXPECT_FALSE(ShowsSummary(Options{}, false));
  Options quiet;
  quiet.quiet = true;
  EXPECT_FALSE(ShowsSummary(quiet, true));
  const std::vector<std::string> paths{Write("good.ai", "%!" + kHeader), Write("plain.eps", "x"),
                                       Write("two.eps", kNoLineTwo), Write("notes.txt", "x"),
                                       PathOf("gone.ai"), Write("x.zip", "")};
  for (const char* jobs : {"1", "3"}) {
    std::vector<std::string> arguments = paths;
    arguments.insert(arguments.begin(), {"-j", jobs});
    const ParsedArguments parsed = ParseArguments(arguments);
    StringOutput out, err, plain_err;
    EXPECT_EQ(scan::Run(parsed.options, out, err, nullptr, true), kExitSomeFailed);
    // The leading line break in the expected text proves that the summary stands on a line of its
    // own, after all the errors, with several jobs too.
    EXPECT_TRUE(err.text.ends_with("\norvanta-scan: 2 files inspected, 2 failed, 2 passed over\n")) << err.text;
    scan::Run(parsed.options, out, plain_err);
    // The word looked for must be "inspected": the advice for x.zip says that -z "inspects" files,
    // and it is printed with or without the summary.
    EXPECT_EQ(plain_err.text.find("inspected"), std::string::npos) << plain_err.text;
  }
  // One file inspected is one file, not "1 files".
  const ParsedArguments one = ParseArguments({paths[0]});
  StringOutput out, err;
  EXPECT_EQ(scan::Run(one.options, out, err, nullptr, true), kExitInspected);
  EXPECT_EQ(err.text, "orvanta-scan: 1 file inspected, 0 failed, 0 passed over\n");
}

// The walk inspects a.ai and passes over notes.txt, order.zip and old.TGZ, hence 3 passed over, 2
// of them archives. The ending in capitals checks that archives are recognized whatever the case
// of their names.
TEST_F(ScanCliTest, TheSummaryCountsWhatAWalkPassedOverAndNamesZForItsArchives) {
  const std::string folder = PathOf("art");
  Write("art/a.ai", "%!" + kHeader);
  Write("art/notes.txt", "x");
  // Four signature bytes and 18 zeros make the 22 bytes of a zip's end record, which alone is a
  // valid archive without entries. The zeros are added as a counted string because a literal would
  // end at the first of them.
  Write("art/sub/order.zip", "PK\x05\x06" + std::string(18, '\0'));  // an empty zip
  Write("art/sub/old.TGZ", "");
  const std::string hint = "orvanta-scan: 2 of the files passed over are archives; -z inspects the .ai and .eps files in them\n";
  for (const char* jobs : {"1", "3"}) {
    StringOutput out, err;
    scan::Run(ParseArguments({"-r", "-j", jobs, folder}).options, out, err, nullptr, true);
    EXPECT_EQ(err.text, "orvanta-scan: 1 file inspected, 0 failed, 3 passed over\n" + hint) << jobs;
    // Without the summary, a walk's passing over says nothing.
    StringOutput plain_out, plain_err;
    scan::Run(ParseArguments({"-r", "-j", jobs, folder}).options, plain_out, plain_err);
    EXPECT_EQ(plain_err.text, "") << jobs;
  }
  // With -z the archives are inspected, not passed over, and no line names -z.
  StringOutput out, err;
  scan::Run(ParseArguments({"-z", "-r", folder}).options, out, err, nullptr, true);
  // With -z only notes.txt is left to pass over. How many files were inspected or failed is not
  // checked, only that the summary is the last line and that no advice about -z follows it.
  EXPECT_TRUE(err.text.ends_with(" passed over\n")) << err.text;
  EXPECT_EQ(err.text.find("-z"), std::string::npos) << err.text;
  EXPECT_NE(err.text.find("1 passed over"), std::string::npos) << err.text;
  // One archive is "an archive".
  fs::remove(dir_ / "art" / "sub" / "old.TGZ");
  StringOutput one_out, one_err;
  scan::Run(ParseArguments({"-r", folder}).options, one_out, one_err, nullptr, true);
  EXPECT_TRUE(one_err.text.ends_with(
      "orvanta-scan: 1 of the files passed over is an archive; -z inspects the .ai and .eps files in it\n"))
      << one_err.text;
}

// The advice comes directly after the refusal of the same archive, before the next path's message,
// and notes.txt gets none. Since art.TGZ is empty, its name alone must be what marks it as an
// archive.
TEST_F(ScanCliTest, AnArchiveGivenWithoutZIsRefusedWithAHintNamingZ) {
  const std::string zip = Write("order.zip", "PK\x03\x04");
  const std::string tgz = Write("art.TGZ", "");
  const std::string good = Write("good.ai", "%!" + kHeader);
  const std::string notes = Write("notes.txt", "x");
  const std::string hint = " is an archive; -z inspects the .ai and .eps files in it\n";
  for (const char* jobs : {"1", "4"}) {
    const RunOutcome run = RunWith({"-j", jobs, zip, notes, good, tgz});
    EXPECT_EQ(run.status, kExitSomeFailed);
    EXPECT_EQ(run.out, good + "\tAdobe Illustrator(R) 24.0\t24.1.2\n");
    EXPECT_EQ(run.err, zip + ": not an .ai or .eps file\norvanta-scan: " + zip + hint +
                           notes + ": not an .ai or .eps file\n" + tgz + ": not an .ai or .eps file\norvanta-scan: " +
                           tgz + hint)
        << jobs;
  }
}

TEST(PoolSizeWithin, TakesFewerFilesInFlightThenFewerThreadsAsDescriptorsRunShort) {
  struct Case {
    unsigned jobs;
    std::optional<std::size_t> left;
    unsigned threads;
    std::size_t inFlight;
  };
  // 32 folders for the walk and 12 more kept aside; each thread takes two and a file in flight one.
  for (const Case c : {
           // Without a limit, 200 threads at 8 files each give 1600. With 1020 left, 44 go to the
           // walk and the reserve and 400 to the threads, so 576 files remain. With 128 left, 84
           // remain after the 44, and at three for a thread with one file that makes 28 of each.
           // With 0 left the 44 cannot be taken away, and the result must still be 1 and 1.
           Case{200, std::nullopt, 200, 1600},  // no limit: as asked
           Case{15, 1000, 15, 120},             // room enough
           Case{200, 1020, 200, 576},           // fewer files in flight, every thread
           Case{200, 128, 28, 28},              // fewer threads too
           Case{8, 45, 1, 1},                   // room for one and no more
           Case{8, 0, 1, 1},                    // none: one thread, one file, the least there is
       }) {
    const PoolSize size = PoolSizeWithin(c.jobs, 8, c.left, 32);
    // A case without a limit is printed as "0 left", just like the case with none left; the number
    // of jobs, 200 or 8, tells the two apart.
    EXPECT_EQ(size.threads, c.threads) << c.jobs << " jobs, " << c.left.value_or(0) << " left";
    EXPECT_EQ(size.inFlight, c.inFlight) << c.jobs << " jobs, " << c.left.value_or(0) << " left";
  }
}

TEST_F(ScanCliTest, ProgressLineIsDrawnOnlyWhenAskedAndClearedAtTheEnd) {
  const std::string folder = PathOf("art"), s = Separator();
  Write("art/a.ai", "%!" + kHeader);
  Write("art/b.ai", std::string(40, 'n'));
  Write("art/c.eps", kNoLineTwo);
  const std::string failure = folder + s + "c.eps: リストのインデックスが範囲を超えています (2)\n";
  Options options = ParseArguments({"-r", folder}).options;
  for (const unsigned jobs : {1u, 4u}) {
    options.jobs = jobs;
    StringOutput out, err;
    // The terminal writes into the same text as the errors, so the checks below can see in which
    // order draws, erasures and messages came.
    FakeTerminal terminal(err, 80);
    EXPECT_EQ(scan::Run(options, out, err, &terminal), kExitSomeFailed);
    EXPECT_EQ(out.text, RunWith({"-r", folder}).out);
    // The first file draws the line at once (the walk may have found more by then); a failure
    // clears it first, and so does the end.
    EXPECT_TRUE(err.text.starts_with("\r1 file done, ")) << jobs;
    // With one job the walk has found only the first file when that file is done, so the count is
    // exact. With four it may have run ahead, and only the start of the line is certain.
    if (jobs == 1) {
      EXPECT_TRUE(err.text.starts_with("\r1 file done, 1 found so far\x1b[K"));
    }
    // The expected text is the end of a draw, then an erasure, then the message, with nothing
    // between them: a message written before the erasure would be appended to the progress line.
    EXPECT_NE(err.text.find("\x1b[K\r\x1b[K" + failure), std::string::npos) << jobs;
    EXPECT_TRUE(err.text.ends_with("\r\x1b[K")) << jobs;
    EXPECT_FALSE(terminal.shown) << jobs;

    StringOutput quiet_out, quiet_err;
    // The same options without a terminal leave the failure as the only text, so what draws the
    // line is the terminal passed in and not the options.
    EXPECT_EQ(scan::Run(options, quiet_out, quiet_err), kExitSomeFailed);
    EXPECT_EQ(quiet_err.text, failure) << jobs;
  }
}

// If output lines show on the terminal, the progress line must be erased before each one, and a
// cleared line is drawn again at once. If they go elsewhere, the line stays and is redrawn at a
// limited rate.
TEST_F(ScanCliTest, ProgressLineMakesWayOnlyForWhatShowsOnItsTerminal) {
  for (int i = 0; i < 200; ++i) Write("art/" + std::to_string(i) + ".ai", "%!" + kHeader);
  const Options options = ParseArguments({"-r", "-j", "1", PathOf("art")}).options;
  for (const bool shares : {true, false}) {
    StringOutput out, err;
    FakeTerminal terminal(err, 80);
    terminal.sharesOutput = shares;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(scan::Run(options, out, err, &terminal), kExitInspected);
    // Dividing two durations gives a whole number, rounded down: a run of 250 ms counts as 2
    // tenths. The clock starts before the run, so a slow machine raises the bound along with the
    // draws.
    const auto tenths = (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(100);
    std::size_t draws = 0;
    // Each draw holds this phrase once, because 80 columns are wide enough that it is never cut
    // off, so counting the phrase counts the draws.
    for (std::size_t at = err.text.find("found so far"); at != std::string::npos; at = err.text.find("found so far", at + 1)) {
      ++draws;
    }
    if (shares) {
      EXPECT_EQ(draws, 200u);  // erased for every output line, and drawn again after it
    } else {
      // One of the two extra draws is the first, made at time zero, and the other allows for the
      // tenth lost in rounding: 250 ms allow 4, while draws at 0, 100 and 200 ms make 3.
      EXPECT_LE(draws, static_cast<std::size_t>(tenths) + 2);  // at most ten times a second
    }
    EXPECT_TRUE(err.text.ends_with("\r\x1b[K")) << shares;
  }
}

// The file itself is inspected without trouble, so the status comes from the output alone. This
// output gives no reason for its failure, and the message ends after "write error".
TEST_F(ScanCliTest, RunReportsAnUnwritableOutput) {
  StringOutput out, err;
  out.broken = true;
  Options options;
  options.paths = {Write("good.ai", "%!" + kHeader)};
  EXPECT_EQ(scan::Run(options, out, err), kExitSomeFailed);
  EXPECT_EQ(err.text, "orvanta-scan: write error\n");
}

// An output that the system stops taking after its first line, as a full disk does.
class LosingOutput final : public Output {
 public:
  // Writes are counted even after the output is lost, so the count shows whether the run went on
  // reporting.
  void Write(std::string_view) override { ++writes; }
  bool Flush() override { return writes == 0; }
  bool Lost() const override { return writes > 0; }
  std::string FailureReason() const override { return "No space left on device"; }

  std::size_t writes = 0;
};

TEST_F(ScanCliTest, RunStopsOnceTheOutputIsLost) {
  // A walk would report five files and the list of paths three, so a single write in both cases
  // shows that the run stopped early and did not merely run out of files.
  for (const char* name : {"a.ai", "b.ai", "c.ai", "d/e.ai", "f.ai"}) Write(name, "%!" + kHeader);
  for (const bool walk : {true, false}) {
    SCOPED_TRACE(walk ? "a walk" : "paths one by one");
    LosingOutput out;
    StringOutput err;
    Options options;
    options.recursive = walk;
    options.jobs = 1;
    options.paths = walk ? std::vector<std::string>{ToolPath(dir_)}
                         : std::vector<std::string>{PathOf("a.ai"), PathOf("b.ai"), PathOf("c.ai")};
    EXPECT_EQ(scan::Run(options, out, err), kExitSomeFailed);
    EXPECT_EQ(out.writes, 1u);
    // The whole text is compared, so the error must appear once and not again for each remaining
    // file, with the output's own reason after the second colon.
    EXPECT_EQ(err.text, "orvanta-scan: write error: No space left on device\n");
  }
}

}  // namespace
}  // namespace orvanta::scan
