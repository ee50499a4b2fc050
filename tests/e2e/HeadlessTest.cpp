// The real binary driven through its console: one JSON line a command, --strict, scene loads
// that fail, preferences that persist between runs, and refused options.
#include <gtest/gtest.h>

#include "tests/support/Headless.h"
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using outpost::test::HeadlessRun;
using outpost::test::readTextFile;

// Starts the game binary as a child process, feeds it console commands and checks the JSON
// answers, the exit status and the error text. run() hands the binary the same preference file
// within a test, so a later run reads what an earlier one stored. Answers are indexed from 0 in
// command order, with blank and comment lines not counted. Two tests go round run(): one holds the
// pipes itself to talk command by command, the other goes through the shell to look at the status
// and standard error of refused options.
class Headless : public ::testing::Test {
 protected:
  // Runs the binary on `script`, through --script or piped to standard input; runs of one test
  // share a preference store.
  HeadlessRun run(const std::string& script, const std::string& extra = "", bool viaStdin = false,
                  const std::string& content = std::string(OUTPOST_SOURCE_DIR) + "/tests/e2e/fixtures") {
    return outpost::test::runHeadless(script, {.content = content, .args = extra, .prefsFile = (dir / "prefs.db").string(),
                                      .viaStdin = viaStdin});
  }

  outpost::test::ScratchDir scratch{"outpost-e2e"};
  // A reference to what scratch hands out, so scratch must stay declared above it: members are
  // initialised in declaration order.
  const fs::path& dir = scratch.path();
};

TEST_F(Headless, AnswersOneJsonLinePerCommandAndSkipsComments) {
  for (bool viaStdin : {false, true}) {
    HeadlessRun r =
        run("# a comment\n"
            "\n"
            "load alpha\n"
            "   \n"
            "step 3\n"
            "get /Base/Lamp[1]\n"
            "find Lamp\n"
            "nonsense here\r\n"
            "time\n",
            "", viaStdin);
    EXPECT_EQ(r.status, 0) << r.err;
    // Nine lines go in; the comment, the empty line and the line of blanks give no answer, which
    // leaves six.
    ASSERT_EQ(r.lines.size(), 6u) << r.err;
    auto a = r.answers();
    EXPECT_EQ(a[0], Json::parse(R"({"ok": true, "scene": "alpha"})"));
    EXPECT_EQ(a[1]["frame"], 3);
    EXPECT_EQ(a[2]["object"]["active"], false);
    EXPECT_EQ(a[2]["object"]["path"], "/Base/Lamp[1]");
    // The inactive /Base/Lamp[1] read by the command before is not in the result of find.
    EXPECT_EQ(a[3]["paths"], Json::parse(R"(["/Base/Lamp"])"));
    EXPECT_EQ(a[4]["ok"], false);
    EXPECT_NE(a[4]["error"].get<std::string>().find("nonsense"), std::string::npos);
    EXPECT_EQ(a[5]["scene"], "alpha");
  }
}

TEST_F(Headless, StrictEndsAtTheFirstFailureWithStatusOne) {
  const std::string script = "step\nget /Nowhere\nstep\n";
  HeadlessRun loose = run(script);
  EXPECT_EQ(loose.status, 0);
  // Without --strict the failed get is answered like the others and the step after it still runs.
  EXPECT_EQ(loose.lines.size(), 3u);

  HeadlessRun strict = run(script, "--strict");
  EXPECT_EQ(strict.status, 1);
  // The failure's own answer is still printed before the run ends, so two lines come out and the
  // last step has none.
  ASSERT_EQ(strict.lines.size(), 2u);
  EXPECT_EQ(strict.answers()[1]["ok"], false);
}

TEST_F(Headless, QuitEndsTheRun) {
  HeadlessRun r = run("step\nquit\nstep\n", "--strict");
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.answers()[1], Json::parse(R"({"ok": true})"));
}

TEST_F(Headless, AFailedLoadLeavesThePreviousSceneRunning) {
  HeadlessRun r =
      run("load alpha\n"
          "step 2\n"
          "load broken.json\n"
          "load nosuchscene\n"
          "load 7\n"
          "time\n"
          "get /Base\n"
          "load 1\n"
          "get /Base\n"
          "get /Gate\n");
  ASSERT_EQ(r.lines.size(), 10u) << r.err;
  auto a = r.answers();
  // Answers 2 to 4 belong to the broken file, the unknown name and the index 7.
  for (int i : {2, 3, 4}) {
    EXPECT_EQ(a[i]["ok"], false) << a[i].dump();
    EXPECT_FALSE(a[i]["error"].get<std::string>().empty());
  }
  EXPECT_NE(a[2]["error"].get<std::string>().find("broken"), std::string::npos) << a[2].dump();
  EXPECT_EQ(a[5]["scene"], "alpha");
  EXPECT_EQ(a[6]["object"]["position"], Json::parse("[1, 2, 3]"));
  // A number picks a scene by index: 1 gives beta, and this successful load does replace alpha, so
  // /Base is gone in the next answer.
  EXPECT_EQ(a[7]["scene"], "beta");
  EXPECT_EQ(a[8]["ok"], false);
  EXPECT_EQ(a[9]["object"]["rotation"], Json::parse("[0, 90, 0]"));
}

TEST_F(Headless, PreferencesPersistAcrossRuns) {
  HeadlessRun first = run("prefs setstring Lang RU\nprefs setint Kill 12\nprefs setfloat Speed_Views 0.75\n", "--strict");
  ASSERT_EQ(first.status, 0) << first.err;
  // A new process: these values can only have come from the file the first run left behind.
  HeadlessRun second = run("prefs get Lang\nprefs get Kill\nprefs get Speed_Views\nprefs clear\n", "--strict");
  ASSERT_EQ(second.lines.size(), 4u) << second.err;
  auto a = second.answers();
  EXPECT_EQ(a[0], Json::parse(R"({"ok": true, "value": "RU", "type": "string"})"));
  EXPECT_EQ(a[1], Json::parse(R"({"ok": true, "value": 12, "type": "int"})"));
  EXPECT_EQ(a[2], Json::parse(R"({"ok": true, "value": 0.75, "type": "float"})"));
  // The clear must reach the file too; a key that is not there reads as null.
  HeadlessRun third = run("prefs get Kill\n");
  ASSERT_EQ(third.lines.size(), 1u);
  EXPECT_TRUE(third.answers()[0]["value"].is_null());
}

TEST_F(Headless, ScriptDrivesTheUiAndReadsThePresentation) {
  HeadlessRun r =
      run("load widgets\n"
          "click /UI/Fire\n"
          "anim /Hero\n"
          "audio /Speaker\n"
          "set /UI/Label Text.text \"two  blanks\"\n"
          "text /UI/Label\n"
          "click /UI/Locked\n",
          "--strict");
  // The click on the locked widget fails under --strict. It is the last command, so all seven
  // answers are still there to check.
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines.size(), 7u) << r.err;
  auto a = r.answers();
  EXPECT_EQ(a[2]["played"], Json::parse(R"(["Aim"])"));
  EXPECT_EQ(a[3]["oneShots"], Json::parse(R"(["shot"])"));
  // Compared as a double: a float 0.8 merely widened would be 0.800000011920929 and would not
  // match.
  EXPECT_EQ(a[3]["volume"], 0.8);
  EXPECT_EQ(a[5]["text"], "two  blanks");
  EXPECT_NE(a[6]["error"].get<std::string>().find("not interactable"), std::string::npos);
}

// A driving process writes a command and waits for its answer before the next: every answer
// must leave the binary at once, not when its output buffer fills.
TEST_F(Headless, EachAnswerIsFlushedBeforeTheNextCommandArrives) {
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // The child must drop its copy of the write end, or its standard input would not reach end of
    // file when the parent closes the pipe.
    close(toChild[1]);
    close(fromChild[0]);
    std::string prefs = (dir / "prefs.db").string();
    execl(OUTPOST_BINARY, OUTPOST_BINARY, "--headless", "--prefs", prefs.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the exit handlers or flushing the
    // stdio buffers copied from the test process.
    _exit(127);
  }
  close(toChild[0]);
  // While the parent held this write end, a dead child would not show as end of file, and ask()
  // would wait out its poll instead of returning "<closed>".
  close(fromChild[1]);
  // Sends one command and reads a byte at a time up to the newline, so nothing of a later answer
  // is swallowed. The 20 s limit applies to each byte. The two error strings are not JSON, so
  // Json::parse throws on them and the test fails.
  auto ask = [&](const std::string& cmd) {
    std::string line = cmd + "\n";
    EXPECT_EQ(write(toChild[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    std::string answer;
    char c = 0;
    while (true) {
      pollfd p{fromChild[0], POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) return std::string("<no answer>");
      if (read(fromChild[0], &c, 1) != 1) return std::string("<closed>");
      if (c == '\n') return answer;
      answer += c;
    }
  };
  EXPECT_EQ(Json::parse(ask("step 2"))["frame"], 2);
  EXPECT_EQ(Json::parse(ask("time"))["frame"], 2);
  EXPECT_EQ(ask("quit"), R"({"ok": true})");
  close(toChild[1]);
  close(fromChild[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Every script under tests/e2e/scripts runs on the shipped content under --strict, so each of
// its commands must succeed, and answers one line per command.
TEST_F(Headless, ScriptsRunCleanOnTheShippedContent) {
  fs::path scripts = fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/scripts";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(scripts)) {
    if (entry.path().extension() != ".txt") continue;
    ++seen;
    std::string text = readTextFile(entry.path());
    // Counts the lines that should be answered: those whose first character after spaces and tabs
    // exists and is not '#'.
    size_t commands = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l.find_first_not_of(" \t") != std::string::npos && l[l.find_first_not_of(" \t")] != '#') ++commands;
    HeadlessRun r = run(text, "--strict", false, std::string(OUTPOST_SOURCE_DIR) + "/content");
    EXPECT_EQ(r.status, 0) << entry.path() << ": " << (r.lines.empty() ? r.err : r.lines.back());
    EXPECT_EQ(r.lines.size(), commands) << entry.path();
  }
  // Without this, a folder holding no .txt file would pass with nothing run.
  EXPECT_GT(seen, 0);
}

TEST_F(Headless, BadOptionsExitWithStatusTwo) {
  for (const char* extra :
       {"--seed", "--seed abc", "--frobnicate", "--script /no/such/script.txt", "--content /no/such/content"}) {
    // The options stay unquoted so that the shell splits them: "--seed abc" arrives as two
    // arguments. The empty standard input keeps a wrongly accepted option from waiting for
    // commands.
    std::string cmd = std::string("'") + OUTPOST_BINARY + "' --headless " + extra + " < /dev/null > /dev/null 2> '" +
                      (dir / "err.txt").string() + "'";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << extra;
    EXPECT_EQ(WEXITSTATUS(raw), 2) << extra;
    EXPECT_NE(readTextFile(dir / "err.txt").find("usage"), std::string::npos) << extra;
  }
}

}  // namespace

// A press or call right after a load, before any step, meets behaviours that have started.
TEST(HeadlessArena, ClickRightAfterLoadActsOnStartedBehaviours) {
  outpost::test::HeadlessOptions o;
  o.args = "--strict";
  // No step stands between the load and the click; adding one would defeat the test.
  auto a = outpost::test::runHeadless("load arena\nclick /UI/Ready\nget /UI UIControl.ready_ok\nlog\n", o).answers();
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[2]["value"], true);
  for (const auto& line : a[3]["lines"]) EXPECT_EQ(line.get<std::string>().find("failed"), std::string::npos) << line;
}
