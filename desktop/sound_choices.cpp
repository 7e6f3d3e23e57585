#include "desktop/sound_choices.h"

#include <charconv>
#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "desktop/choices_file.h"
#include "platform/platform.h"

namespace {

constexpr const char* ENABLED_KEY = "sound.enabled";
constexpr const char* RATE_KEY = "sound.sampleRate";
constexpr const char* VOLUME_KEY = "sound.volume";

SoundValues fromIni{Settings{}.sound, Settings{}.sampleRate, Settings{}.volume};

bool parseWhole(const std::string& text, int32_t minimum, int32_t maximum, int32_t* value) {
  int32_t parsed = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (status != std::errc() || end != text.data() + text.size() || parsed < minimum || parsed > maximum)
    return false;
  *value = parsed;
  return true;
}

bool parseSwitch(const std::string& text, int32_t* value) {
  if (text != "yes" && text != "no") return false;
  *value = text == "yes";
  return true;
}

void passOver(const char* key, const std::string& text, const char* what) {
  messageLogWrite("%s: %s=%s is not %s; bravik.ini's value stays\n", CHOICES_FILE_NAME, key, text.c_str(),
                  what);
}

void take(const char* key, bool (*parse)(const std::string&, int32_t*), const char* what, int32_t* value) {
  const std::string* text = runChoices().find(key);
  if (text && !parse(*text, value)) passOver(key, *text, what);
}

bool parseRate(const std::string& text, int32_t* value) {
  return parseWhole(text, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE, value);
}
bool parseVolume(const std::string& text, int32_t* value) { return parseWhole(text, 0, MAX_VOLUME, value); }

// Keeps the value under key when it differs from bravik.ini's; true when that
// changed the choices.
bool keep(const char* key, int32_t value, int32_t iniValue, const std::string& text) {
  Choices& choices = runChoices();
  const std::string* kept = choices.find(key);
  if (value == iniValue) {
    if (!kept) return false;
    choices.erase(key);
    return true;
  }
  if (kept && *kept == text) return false;
  choices.set(key, text);
  return true;
}

}  // namespace

void takeSoundChoices() {
  fromIni = SoundValues{settings.sound, settings.sampleRate, settings.volume};
  take(ENABLED_KEY, parseSwitch, "yes or no", &settings.sound);
  take(RATE_KEY, parseRate, "a sample rate from 8000 to 192000", &settings.sampleRate);
  take(VOLUME_KEY, parseVolume, "a volume from 0 to 100", &settings.volume);
}

void keepSoundChoices(const SoundValues& values) {
  bool changed = keep(ENABLED_KEY, values.sound != 0, fromIni.sound != 0, values.sound ? "yes" : "no");
  changed |= keep(RATE_KEY, values.sampleRate, fromIni.sampleRate, std::to_string(values.sampleRate));
  changed |= keep(VOLUME_KEY, values.volume, fromIni.volume, std::to_string(values.volume));
  std::string error;
  if (!changed || writeRunChoices(&error)) return;
  platformMessageBox(("The sound settings could not be saved: " + error).c_str(), "Error");
}

void resetSoundChoices() {
  fromIni = SoundValues{Settings{}.sound, Settings{}.sampleRate, Settings{}.volume};
}
