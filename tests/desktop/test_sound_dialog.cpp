// "&Lyd" -> "&Oppsett": the sound set-up dialog, the values it applies and
// how they are remembered in bravik-menu.cfg over bravik.ini's.
#include <sys/stat.h>

#include <functional>

#include "control/frame_sound.h"
#include "desktop/audio_output.h"
#include "desktop/choices_file.h"
#include "desktop/recent_games.h"
#include "desktop/sound_choices.h"
#include "tests/desktop/desktop_fixture.h"

namespace {

class SoundDialog : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    messageLogOpen(std::nullopt);
    openWindow();
    activate();
    frameSoundStart();
  }
  void TearDown() override {
    audioOutputClose(state.audio);
    DesktopTest::TearDown();
  }
  // What the dialog shows now.
  struct Shown {
    bool soundOn = false;
    std::vector<std::string> rates;
    int rateSelected = -1;
    int volume = -1;
  };
  Shown shown() const {
    const DialogList* rates = dialogList(state.dialog, IDC_RATE_LIST);
    return {checkBoxChecked(state.dialog, IDC_SOUND_ON), rates ? rates->items : std::vector<std::string>{},
            listSelection(state.dialog, IDC_RATE_LIST), sliderValue(state.dialog, IDC_VOLUME)};
  }
  void open() {
    choose(IDM_SOUND_SETUP);
    ASSERT_TRUE(dialogIsOpen(state));
    EXPECT_EQ(state.dialog.resource->resource, IDD_SOUND);
  }
  void selectRate(const std::string& text) {
    const std::vector<std::string> rates = shown().rates;
    const auto found = std::find(rates.begin(), rates.end(), text);
    ASSERT_NE(found, rates.end()) << text;
    inDialog(IDC_RATE_LIST, DIALOG_SELECT, int32_t(found - rates.begin()));
  }
  // A new run in the same folder: bravik.ini's values, then the file's.
  void restart(int32_t sound, int32_t rate, int32_t volume) {
    resetSettings();
    settings.sound = sound;
    settings.sampleRate = rate;
    settings.volume = volume;
    state.recent = RecentGames{};
    state.sound = SoundChoices{};
    readRecentGames(state.recent, state.choices);
    takeSoundChoices(state.sound, state.choices);
  }
};

const std::vector<std::string> OFFERED = {"11025 Hz", "22050 Hz", "32000 Hz",
                                          "44100 Hz", "48000 Hz", "96000 Hz"};

// The dialog shows the values in force; the user's changes apply when it
// closes: the output stage follows, and the values are kept in the file.
TEST_F(SoundDialog, ShowsTheValuesInForceAndClosingAppliesTheNewOnes) {
  open();
  const Shown before = shown();
  inDialog(IDC_RATE_LIST, DIALOG_SELECT, 1);
  inDialog(IDC_VOLUME, DIALOG_SLIDE, 40);
  EXPECT_EQ(settings.sampleRate, 48000) << "not applied before the dialog closes";
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_FALSE(dialogIsOpen(state));
  EXPECT_TRUE(before.soundOn);
  EXPECT_EQ(before.rates, OFFERED);
  EXPECT_EQ(before.rateSelected, 4);
  EXPECT_EQ(before.volume, 100);
  EXPECT_EQ(settings.sampleRate, 22050);
  EXPECT_EQ(settings.volume, 40);
  EXPECT_EQ(frameSoundRate(), 22050u);
  EXPECT_EQ(headlessAudio().rate, 22050u) << "the device reopens at the new rate";
  Choices kept;
  kept.set("sound.sampleRate", "22050");
  kept.set("sound.volume", "40");
  EXPECT_EQ(readFile(CHOICES_FILE_NAME), formatChoices(kept)) << "Sound yes is bravik.ini's";

  open();
  inDialog(IDC_SOUND_ON, DIALOG_CHECK, 0);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(settings.sound, 0);
  EXPECT_EQ(frameSoundRate(), 0u);
  EXPECT_FALSE(state.audio.open);
  EXPECT_NE(readFile(CHOICES_FILE_NAME).find("sound.enabled=no\n"), std::string::npos);
}

// Every way of closing applies, as the switch dialog's do.
TEST_F(SoundDialog, EveryWayOfClosingApplies) {
  const struct {
    const char* way;
    std::function<void()> close;
  } ways[] = {
      {"Lukk", [this] { inDialog(IDC_OK, DIALOG_BUTTON); }},
      {"Enter", [this] { press(KEY_RETURN); }},
      {"Escape", [this] { press(KEY_ESCAPE); }},
      {"close box", [this] { inDialog(0, DIALOG_CLOSE); }},
  };
  int volume = 10;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    open();
    inDialog(IDC_VOLUME, DIALOG_SLIDE, volume);
    w.close();
    EXPECT_FALSE(dialogIsOpen(state));
    EXPECT_EQ(settings.volume, volume);
    volume += 10;
  }
}

// "&Normal" shows the defaults, which apply only when the dialog closes; a
// slider cannot be moved past its ends.
TEST_F(SoundDialog, NormalShowsTheDefaults) {
  settings.sound = 0;
  settings.sampleRate = 32000;
  settings.volume = 25;
  open();
  inDialog(IDC_NORMAL, DIALOG_BUTTON);
  const Shown normal = shown();
  EXPECT_EQ(settings.volume, 25) << "not applied yet";
  inDialog(IDC_VOLUME, DIALOG_SLIDE, 250);
  EXPECT_EQ(shown().volume, 100);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_TRUE(normal.soundOn);
  EXPECT_EQ(normal.rateSelected, 4);
  EXPECT_EQ(normal.volume, 100);
  EXPECT_EQ(settings.sound, 1);
  EXPECT_EQ(settings.sampleRate, 48000);
  EXPECT_EQ(settings.volume, 100);
}

// A SampleRate of bravik.ini that the list does not offer is listed in its
// place and selected; closing without a change keeps it and writes nothing.
TEST_F(SoundDialog, AnUnlistedRateIsShownInItsPlace) {
  settings.sampleRate = 40000;
  takeSoundChoices(state.sound, state.choices);
  open();
  const Shown listed = shown();
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(listed.rates, (std::vector<std::string>{"11025 Hz", "22050 Hz", "32000 Hz", "40000 Hz",
                                                    "44100 Hz", "48000 Hz", "96000 Hz"}));
  EXPECT_EQ(listed.rateSelected, 3);
  EXPECT_EQ(settings.sampleRate, 40000);
  EXPECT_FALSE(fileExists(CHOICES_FILE_NAME));
}

// The file keeps only what differs from bravik.ini, takes precedence over it
// at the next start, keeps the recent games beside it, and a value set back
// to bravik.ini's leaves the file.
TEST_F(SoundDialog, KeptValuesOutrankBravikIniAtTheNextStart) {
  writeFile(CHOICES_FILE_NAME, "recent1.driver=demo.drv\nrecent1.title=Bravik Demo\n");
  restart(1, 44100, 80);
  open();
  selectRate("96000 Hz");
  inDialog(IDC_OK, DIALOG_BUTTON);
  std::string file = readFile(CHOICES_FILE_NAME);
  EXPECT_NE(file.find("recent1.driver=demo.drv\nrecent1.title=Bravik Demo\nsound.sampleRate=96000\n"),
            std::string::npos)
      << file;
  EXPECT_EQ(file.find("sound.volume"), std::string::npos) << "80 is bravik.ini's";

  restart(1, 44100, 80);
  EXPECT_EQ(settings.sampleRate, 96000);
  EXPECT_EQ(settings.volume, 80);
  EXPECT_EQ(state.recent.games.size(), 1u);

  open();
  selectRate("44100 Hz");
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(readFile(CHOICES_FILE_NAME).find("sound."), std::string::npos);
  restart(1, 22050, 80);
  EXPECT_EQ(settings.sampleRate, 22050) << "bravik.ini rules again";
}

// Values in the file that are none the dialog could have written are passed
// over with a line in the message log; bravik.ini's stay.
TEST_F(SoundDialog, UnusableKeptValuesArePassedOver) {
  writeFile(CHOICES_FILE_NAME, "sound.enabled=maybe\nsound.sampleRate=1000000\nsound.volume=12x\n");
  restart(1, 44100, 70);
  EXPECT_EQ(settings.sound, 1);
  EXPECT_EQ(settings.sampleRate, 44100);
  EXPECT_EQ(settings.volume, 70);
  messageLogClose();
  const std::string log = readFile("bravik.log");
  EXPECT_NE(log.find("bravik-menu.cfg: sound.enabled=maybe is not yes or no; bravik.ini's value stays\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("sound.sampleRate=1000000 is not a sample rate from 8000 to 192000"), std::string::npos);
  EXPECT_NE(log.find("sound.volume=12x is not a volume from 0 to 100"), std::string::npos);
}

// A file that cannot be written is named in a message box; the values still
// apply for this run and the old file stays.
TEST_F(SoundDialog, AFileThatCannotBeWrittenIsNamed) {
  writeFile(CHOICES_FILE_NAME, "sound.volume=50\n");
  restart(1, 48000, 100);
  ASSERT_EQ(chmod(CHOICES_FILE_NAME, 0444), 0);  // a read-only file is never replaced
  open();
  inDialog(IDC_VOLUME, DIALOG_SLIDE, 60);
  inDialog(IDC_OK, DIALOG_BUTTON);
  EXPECT_EQ(settings.volume, 60);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Error");
  EXPECT_EQ(headlessMessageBoxes()[0].text,
            "The sound settings could not be saved: cannot write bravik-menu.cfg: it is read-only");
  EXPECT_EQ(readFile(CHOICES_FILE_NAME), "sound.volume=50\n");
}

}  // namespace
