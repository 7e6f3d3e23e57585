// Every file the desktop program writes, through the program's own commands
// (F5, a dump, F12, a slot step, the start-up's logs), against every kind of
// target: written where it may be, refused untouched with the reason in a
// message box (or the log) where it may not.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "desktop/choices_file.h"
#include "desktop/snapshot.h"
#include "desktop/state_slots.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/write_targets.h"

namespace {

bool isState(const std::string& bytes) { return bytes.rfind("BRVKSTAT", 0) == 0; }
bool isDump(const std::string& bytes) { return bytes.size() == 65536; }
bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG", 0) == 0; }
bool isChoices(const std::string& bytes) { return bytes.find("state.slot=2") != std::string::npos; }
bool isDiagnostics(const std::string& bytes) { return bytes.find("LOGFILE.TXT - T") != std::string::npos; }

struct DesktopWriter {
  const char* what;
  const char* folder;  // where the file is, in the case's folder
  const char* name;
  void (*write)(StateSlots& slots, Choices& choices);
  bool (*holdsNew)(const std::string& bytes);
  const char* refusal;  // the message box's words before the reason
};

const DesktopWriter DESKTOP_WRITERS[] = {
    {"F5", "states", "demo.s1", [](StateSlots& slots, Choices&) { saveStateToSlot(slots); }, isState,
     "The state was not saved to 'states/demo.s1': "},
    {"Dump Ram", "dumps", "demo-ram.bin",
     [](StateSlots&, Choices&) { writeDump(ENGINE_DUMP_RAM, ENGINE_DUMP_FOLDER); }, isDump,
     "The dump 'dumps/demo-ram.bin' was not written: "},
    {"F7 (the slot remembered)", ".", "bravik-menu.cfg",
     [](StateSlots& slots, Choices& choices) { stepStateSlot(slots, choices, 1); }, isChoices,
     "The state slot could not be remembered: cannot write bravik-menu.cfg: "},
};

class DesktopWriters : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nSound no\n");
  }
  void TearDown() override {
    engineUnloadGame();
    engineStop();
    DesktopTest::TearDown();
  }
  bool loadDemo() {
    if (!engineStart() || !loadDemoGame()) return false;
    for (int i = 0; i < 10; ++i) engineRunFrame(EngineInput{});
    return true;
  }
  // Runs the case in a folder of its own, made the current one for it.
  void inCaseFolder(const std::string& name, const std::function<void(const std::string& folder)>& body) {
    const std::string folder = dir.file(name);
    std::filesystem::create_directory(folder);
    char back[4096];
    ASSERT_TRUE(getcwd(back, sizeof back));
    ASSERT_EQ(chdir(folder.c_str()), 0);
    headlessClearRecords();
    body(folder);
    ASSERT_EQ(chdir(back), 0);
  }
  static std::string boxes() {
    std::string text;
    for (const auto& box : headlessMessageBoxes()) text += box.caption + ": " + box.text + "\n";
    return text;
  }
};

TEST_F(DesktopWriters, EveryFileAgainstEveryKindOfTarget) {
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  int n = 0;
  for (const DesktopWriter& writer : DESKTOP_WRITERS)
    for (const TargetCase& c : TARGET_CASES)
      inCaseFolder("case" + std::to_string(++n), [&](const std::string& folder) {
        SCOPED_TRACE(std::string(writer.what) + ", " + c.label);
        const std::string where = folder + "/" + writer.folder;
        std::filesystem::create_directories(where);
        makeTarget(c.kind, where, writer.name, true);
        StateSlots slots;
        Choices choices;
        writer.write(slots, choices);
        EXPECT_EQ(checkTarget(c, where, writer.name, writer.holdsNew), "");
        if (c.reason) {
          EXPECT_NE(boxes().find(std::string(writer.refusal) + c.reason), std::string::npos) << boxes();
        } else {
          EXPECT_EQ(boxes(), "");
        }
      });
}

// F12 never replaces a file: whatever is under the next number keeps it,
// and the picture takes the number after.
TEST_F(DesktopWriters, SnapshotsStepOverWhateverHoldsTheirName) {
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  int n = 0;
  for (const TargetCase& c : TARGET_CASES)
    inCaseFolder("snap" + std::to_string(++n), [&](const std::string& folder) {
      SCOPED_TRACE(c.label);
      std::filesystem::create_directories(folder + "/snaps");
      makeTarget(c.kind, folder + "/snaps", "demo-0001.png", true);
      takeSnapshot(SNAPSHOT_FOLDER);
      EXPECT_EQ(boxes(), "");
      const std::string written = c.kind == TargetKind::Absent ? "demo-0001.png" : "demo-0002.png";
      EXPECT_TRUE(isPng(readFile(folder + "/snaps/" + written))) << written;
      TargetCase untouched = c;
      if (!untouched.reason) untouched.reason = "kept";
      if (c.kind != TargetKind::Absent) {
        EXPECT_EQ(checkTarget(untouched, folder + "/snaps", "demo-0001.png", isPng), "");
      }
      if (c.kind == TargetKind::Regular) {
        EXPECT_EQ(readFile(folder + "/snaps/demo-0001.png"), OLD_CONTENTS);
      }
    });
}

// The two logs are replaced at the start: a target that may not be is left
// alone (no diagnostics log, a line in the message log saying why; no
// message log, no run).
TEST_F(DesktopWriters, TheLogsAgainstEveryKindOfTarget) {
  int n = 0;
  for (const TargetCase& c : TARGET_CASES)
    inCaseFolder("logs" + std::to_string(++n), [&](const std::string& folder) {
      SCOPED_TRACE(c.label);
      makeTarget(c.kind, folder, "logfile.txt", true);
      DiagnosticsLog log;
      diagnosticsOpen(log, "T");
      const std::string problem = log.problem;
      diagnosticsClose(log);
      EXPECT_EQ(checkTarget(c, folder, "logfile.txt", isDiagnostics), "");
      EXPECT_EQ(problem, c.reason ? std::string("logfile.txt was not written: ") + c.reason : "");
      EXPECT_EQ(boxes(), "") << "a log that cannot be written is no error";
    });
  n = 0;
  for (const TargetCase& c : TARGET_CASES)
    inCaseFolder("messages" + std::to_string(++n), [&](const std::string& folder) {
      SCOPED_TRACE(c.label);
      makeTarget(c.kind, folder, "bravik.log", true);
      testing::internal::CaptureStdout();
      const bool started = engineStart();
      engineStop();
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(started, c.reason == nullptr);
      EXPECT_EQ(checkTarget(
                    c, folder, "bravik.log",
                    [](const std::string& bytes) { return bytes.find("Frame buffer") != std::string::npos; }),
                "");
      if (c.reason) {
        EXPECT_NE(out.find("Error: Cannot create the log in the current directory"), std::string::npos);
      }
    });
}

// A full disk: F5 and a dump say why and keep what was there.
TEST_F(DesktopWriters, FullDiskKeepsTheOldFilesAndSaysWhy) {
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  const std::string folder = dir.file("disk");
  FullDiskRun run = runOnFullDisk(
      folder,
      [&] {
        std::filesystem::create_directories(folder + "/states");
        std::filesystem::create_directories(folder + "/dumps");
        writeFile(folder + "/states/demo.s1", OLD_CONTENTS);
        writeFile(folder + "/dumps/demo-ram.bin", OLD_CONTENTS);
      },
      [&]() -> std::string {
        if (chdir(folder.c_str()) != 0) return "no folder";
        headlessClearRecords();
        saveStateToSlot(StateSlots{});
        writeDump(ENGINE_DUMP_RAM, ENGINE_DUMP_FOLDER);
        const std::string said = boxes();
        if (headlessMessageBoxes().size() != 2 || !isFullDiskReason(headlessMessageBoxes()[0].text) ||
            !isFullDiskReason(headlessMessageBoxes()[1].text))
          return "the messages do not say why: " + said;
        if (readFile("states/demo.s1") != OLD_CONTENTS || readFile("dumps/demo-ram.bin") != OLD_CONTENTS)
          return "an old file changed";
        return "";
      });
  EXPECT_EQ(run.failure, "") << (run.tmpfs ? "on a full tmpfs" : "under a file-size limit");
}

// Six programs saving into one folder at once (forked from this one, the
// demo loaded in each), forty times over: F5, a dump and the remembered slot
// never fail one another.
TEST_F(DesktopWriters, SixProgramsSavingIntoOneFolderNeverFailEachOther) {
  if (!loadDemo()) GTEST_SKIP() << "the demo's ROM set is not built";
  for (int round = 0; round < 40; ++round)
    EXPECT_EQ(failuresAtOnce(6,
                             [&](int k) {
                               headlessClearRecords();
                               StateSlots slots;
                               Choices choices;
                               saveStateToSlot(slots);
                               writeDump(ENGINE_DUMP_RAM, ENGINE_DUMP_FOLDER);
                               stepStateSlot(slots, choices, 1 + k % 2);
                               return headlessMessageBoxes().empty();
                             }),
              0)
        << "round " << round;
  EXPECT_TRUE(isState(readFile("states/demo.s1")));
  EXPECT_TRUE(isDump(readFile("dumps/demo-ram.bin")));
  for (const char* folder : {".", "states", "dumps"}) EXPECT_EQ(temporaryLeftIn(folder), "") << folder;
}

}  // namespace
