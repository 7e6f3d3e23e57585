/*
 * Lays the remembered sound settings over those of bravik.ini at start-up, and afterwards stores
 * just the differences. takeSoundChoices has to run first: it fills sound.fromIni, the baseline
 * that keepSoundChoices compares new values with. Both work one key at a time, through take and
 * keep.
 */
#include "desktop/sound_choices.h"

#include <charconv>
#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "platform/platform.h"

namespace {

constexpr const char* ENABLED_KEY = "sound.enabled";
constexpr const char* RATE_KEY = "sound.sampleRate";
constexpr const char* VOLUME_KEY = "sound.volume";

// The whole text must be one decimal number: from_chars skips no spaces, so " 48000" and "48000x"
// both fail, as does a number too big for int32_t. On failure value is left untouched, which take
// relies on.
bool parseWhole(const std::string& text, int32_t minimum, int32_t maximum, int32_t* value) {
  int32_t parsed = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (status != std::errc() || end != text.data() + text.size() || parsed < minimum || parsed > maximum)
    return false;
  *value = parsed;
  return true;
}

// Gives 1 or 0 in an int32_t, so that it fits the same parser pointer in take as the numbers do.
bool parseSwitch(const std::string& text, int32_t* value) {
  if (text != "yes" && text != "no") return false;
  *value = text == "yes";
  return true;
}

bool parseRate(const std::string& text, int32_t* value) {
  return parseWhole(text, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE, value);
}
bool parseVolume(const std::string& text, int32_t* value) { return parseWhole(text, 0, MAX_VOLUME, value); }

// The caller puts bravik.ini's value in value beforehand; a missing key leaves it silently, a bad
// text leaves it with a log line.
void take(const Choices& choices, const char* key, bool (*parse)(const std::string&, int32_t*),
          const char* what, int32_t* value) {
  const std::string* text = choices.find(key);
  if (text && !parse(*text, value))
    messageLogWrite("%s: %s=%s is not %s; bravik.ini's value stays\n", CHOICES_FILE_NAME, key, text->c_str(),
                    what);
}

// Keeps the value under key when it differs from bravik.ini's; true when that
// changed the choices.
bool keep(Choices& choices, const char* key, int32_t value, int32_t iniValue, const std::string& text) {
  const std::string* kept = choices.find(key);
  // A value equal to bravik.ini's is erased, not stored, so a later edit of bravik.ini takes
  // effect. With 48000 there and 44100 kept, choosing 48000 removes the key.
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

void takeSoundChoices(SoundChoices& sound, const Choices& choices) {
  // Read before engineSetSoundSettings is called below, so the baseline holds no remembered value.
  sound.fromIni = engineSoundSettings();
  int32_t on = sound.fromIni.on, rate = sound.fromIni.sampleRate, volume = sound.fromIni.volume;
  take(choices, ENABLED_KEY, parseSwitch, "yes or no", &on);
  take(choices, RATE_KEY, parseRate, "a sample rate from 8000 to 192000", &rate);
  take(choices, VOLUME_KEY, parseVolume, "a volume from 0 to 100", &volume);
  engineSetSoundSettings(EngineSoundSettings{on != 0, rate, volume});
}

void keepSoundChoices(const SoundChoices& sound, Choices& choices, const EngineSoundSettings& values) {
  const EngineSoundSettings& ini = sound.fromIni;
  bool changed = keep(choices, ENABLED_KEY, values.on, ini.on, values.on ? "yes" : "no");
  // The |= evaluates keep even when changed is already true; a short-circuiting || would skip the
  // remaining keys.
  changed |= keep(choices, RATE_KEY, values.sampleRate, ini.sampleRate, std::to_string(values.sampleRate));
  changed |= keep(choices, VOLUME_KEY, values.volume, ini.volume, std::to_string(values.volume));
  std::string error;
  if (!changed || writeRunChoices(choices, &error)) return;
  platformMessageBox(("The sound settings could not be saved: " + error).c_str(), "Error");
}
