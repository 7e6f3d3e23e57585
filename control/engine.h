// The emulator as a library. The desktop program (desktop/), the headless runner
// (tools/headless) and a libretro core drive the emulator through these plain
// functions and records only: start and end a run, load, check and unload a
// game, reset it, run it a frame at a time with the controls of that frame,
// and take the frame's picture and sound. Failures come back as values; the
// caller decides what the user sees (engineShowMessages tells it the way the
// emulator always has).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/host_files.h"
#include "base/run_folders.h"

constexpr const char* PROGRAM_TITLE = "Bravik32 0.1.5";
// The version alone (the build's packages take it from here).
constexpr const char* PROGRAM_VERSION = "0.1.5";
static_assert(std::string_view(PROGRAM_TITLE).ends_with(PROGRAM_VERSION));

// ---- A run ------------------------------------------------------------------
// Reads "bravik.ini" from the current directory, opens the message log,
// empties the tracked allocator and makes the frame buffer at the settings'
// colour depth, showing the start-up picture. False when the message log
// cannot be created ("Error: Cannot create the log in the current
// directory\n" has been printed).
bool engineStart();
// A run in the folders the start-up decided (base/run_folders.h). Portable:
// engineStart(). Installed: the settings file of the folders is read; its
// relative folders (Logdir, Drvdir, Romdir, Statedir, with drv/ and roms/
// for an unset Drvdir and Romdir), the message log and the EEPROM and swap
// files are placed in the data folder, and the share folder's drv/ and
// roms/ are searched after the user's own. Either way the log begins with
// the decision's notes and problems. An installed run whose log cannot be
// created goes on without one (a line on the standard output says so).
bool engineStart(const RunFolders& folders);
// Before the first frame of a run: the frame skip counts from Frameskip
// again, and the sound output opens as Sound, SampleRate and Volume say.
void engineBeginFrames();
// What a host with settings of its own gives a run instead of "bravik.ini"
// (a libretro core has the frontend's options and folders). Every other
// setting and switch keeps its default.
struct EngineRunSettings {
  std::optional<std::string> logdir;  // Logdir: a prefix ending in "/"
  int32_t frameskip = 0;
  int32_t colourDepth = 32;  // 8 or 32; anything else is 32
  bool sound = true;
  int32_t sampleRate = 48000;  // clamped to 8,000-192,000
};
// engineStart without reading any file: the settings are the defaults with
// these. The log goes under logdir and nowhere else (the current directory
// only when logdir is unset). False, printing nothing, when it cannot be
// created there; end the run with engineStop all the same.
bool engineStart(const EngineRunSettings& given);
// Releases everything of the run: the last game's machine, the sound output,
// the frame buffer; closes the message log; gives back the allocation
// handler the host had before engineStart. Unload the game first.
void engineStop();

// ---- Games --------------------------------------------------------------------
// Where a load looks, as prefixes put before the names: driver files under
// drivers ("./drv/" when unset), ROM files and archives under roms (the
// current folder when unset), the set's EEPROM file under saves (the current
// folder when unset). An installed run's shipped drivers and ROM sets are
// under sharedDrivers and sharedRoms: a driver not found under drivers, and
// a ROM file or archive missing under roms, is taken from there.
struct EngineDirectories {
  std::optional<std::string> drivers;
  std::optional<std::string> roms;
  std::optional<std::string> saves = std::nullopt;
  std::optional<std::string> sharedDrivers = std::nullopt;
  std::optional<std::string> sharedRoms = std::nullopt;
};
// Drvdir and Romdir of bravik.ini; in an installed run under its data
// folder, with the EEPROM files there and the share folder's drv/ and roms/.
EngineDirectories engineSettingsDirectories();

// Something the user is told that does not stop the game: an EEPROM file
// that cannot be saved this run.
struct EngineNotice {
  std::string text;
  std::string caption;
};

// What a load or an unload has to say: its notices in the order they arose,
// then its failure (none after a success).
struct EngineMessages {
  std::vector<EngineNotice> notices;
  Failure failure;
};

// Loads the named driver (the empty name loads nothing and succeeds). The
// driver is the name itself, or under drivers, or under drivers with ".drv".
// After any failure but a failed reset no game is loaded and nothing of the
// failed one is left, so another game loads at once; after ResetFailed the
// game stays loaded. Unload the running game first.
EngineMessages engineLoadGame(const char* name, const EngineDirectories& directories);
// The same with Drvdir and Romdir; an unset Drvdir becomes "./drv/" in the
// settings, as the game list then lists it.
EngineMessages engineLoadGame(const char* name);
// Whether the load would build the game: the driver found and every line of
// it accepted, every ROM file present and long enough. Changes nothing: the
// running game, its EEPROM file and the window title stay as they are.
Failure engineCheckGame(const char* name, const EngineDirectories& directories);
// A driver file's [general] header, read as the load reads it: by
// position, the keyword GAMENAME and the game's title, DIRECTORY and the ROM
// set's short name, then optionally PARENT and the parent set's name. The
// load takes the values whatever the keywords are; a list of games offers
// only a driver whose keywords stand where they should, with a title and a
// set name that is a plain file name (the list loads it by that name).
struct EngineDriverHeader {
  std::string title, setName, parentName;
  bool titleNamed = false;    // the first keyword is GAMENAME and the title not empty
  bool setNamed = false;      // the second is DIRECTORY and the set name not empty
  bool plainSetName = false;  // the set's name is a plain file name
};
// What a driver file's ROM set has, as a game list shows it: the driver
// file read at its path (no lookup), its header, then every ROM file its
// load lines name, looked up as the load looks them up but without reading
// any: a plain file by its size, an archive member by the size its archive
// lists. Changes nothing; the standard output gets nothing but the zip
// reader's report of a damaged archive.
struct EngineSetStatus {
  FileProblem file = FileProblem::None;  // why the driver file cannot be read
  EngineDriverHeader header;
  Failure driver;                     // the driver cannot be read or is refused; nothing below is known
  std::vector<std::string> missing;   // files found nowhere, each once, in the load's order
  std::vector<std::string> tooShort;  // files shorter than their load line
  // The driver check's warnings (machine/driver_check.h): what loads
  // silently but is almost certainly a mistake, each a sentence; the files
  // above are not among them.
  std::vector<std::string> warnings;
  bool complete() const { return !driver && missing.empty() && tooShort.empty(); }
};
EngineSetStatus engineSetStatus(const char* driverPath, const EngineDirectories& directories);
// The driver check of the file at driverPath (bravik-headless --check-driver):
// the warnings, ROM files missing or shorter than their lines among them.
// Fails as engineSetStatus does when the driver cannot be read or is refused.
struct EngineDriverCheck {
  Failure driver;
  std::vector<std::string> warnings;
};
EngineDriverCheck engineCheckDriver(const char* driverPath, const EngineDirectories& directories);
// Called while a game loads, with the context given, the load's progress marks written so far
// and the number it will write (null: none). The marks are on the standard
// output as before.
void engineObserveLoadProgress(void (*observer)(void* context, uint32_t done, uint32_t total),
                               void* context = nullptr);
// Saves the EEPROM file and releases the game; nothing happens without one.
EngineMessages engineUnloadGame();
// True when the last unload could not save the EEPROM file.
bool engineEepromLost();
bool engineGameLoaded();
// The name the loaded game was loaded by ("" without a game); a load takes
// names of up to ENGINE_GAME_NAME_LIMIT bytes.
const char* engineGameName();
constexpr size_t ENGINE_GAME_NAME_LIMIT = 255;
// The loaded game's ROM set name, its driver's DIRECTORY ("" without a
// game): the name its EEPROM file and snapshots are named by.
const char* engineGameSetName();
// Resets the board as its reset line does: the sound board and the 68000.
// False when the 68000 cannot start (no game, or no usable reset vector).
bool engineReset();

// Tells the user as the emulator always has: each notice and then the
// failure as a message box, the failure's standard output lines first.
void engineShowMessages(const EngineMessages& messages);

// ---- Controls -----------------------------------------------------------------
// The controls pressed this frame; the input ports read them (all ports are
// active low). Player 1 is the player-1 port; player 2 the player-2 port;
// the starts and coins of players 1 and 2 are on the system port (players 3
// and 4 have no port on these boards: they are kept, and read by nothing).
// Buttons 4-6 of players 1 and 2 are on the extra-buttons port, which a
// driver maps with the region name INPUTPORT3. test sets the switch port's
// test bit, as the testMode switch does. A control pressed in a frame's
// controls reads as pressed at least once: it stays latched until a read of
// its port has seen it, even when the next frame has it released.
struct EnginePlayer {
  bool up, down, left, right;
  bool buttons[6];
  bool start, coin;
};
struct EngineInput {
  EnginePlayer players[4];
  bool test;
};

// ---- Frames -------------------------------------------------------------------
// Runs one frame of the loaded game with the controls (two CPU slices, the
// sound board after each, the vertical-blank interrupt, then the frame skip's
// decision and the render). True when the frame was drawn; false, running
// nothing, without a game or outside a run.
bool engineRunFrame(const EngineInput& input);

// The displayed picture, 384 x 232 pixels from the frame buffer's row 24,
// column 8 (its last 8 rows are never drawn: they keep the start-up fill).
// pitch is in bytes; a pixel is an R3:G3:B2 byte at depth 8 and an XRGB8888
// word (0x00RRGGBB in host order) at depth 32. drawn: the last frame run was
// drawn (a skipped frame keeps the picture before it). Outside a run there
// is no picture: null, 0 x 0.
struct EngineFrame {
  const uint8_t* pixels;
  int32_t width, height;
  int32_t pitch;
  int32_t depth;
  bool drawn;
};
EngineFrame engineFrame();
// The first 224 rows of a picture in that form (the rows the board shows) as
// an RGB PNG file's bytes: R3:G3:B2 with each field scaled to 8 bits at
// depth 8, the XRGB8888 colours as they are at 32. Empty without a picture.
std::vector<uint8_t> enginePicturePng(const EngineFrame& frame);
constexpr int32_t ENGINE_PICTURE_WIDTH = 384, ENGINE_PICTURE_HEIGHT = 224;
// The same 384 x 224 pixels as XRGB8888 words, out holding outPitch bytes a
// row: the colours an R3:G3:B2 byte stands for at depth 8 (video/colour.h:
// each field scaled to 0-255, the colours the PNG has), the words as they
// are at 32. With blackLines each row is followed by a black one (448 rows).
// Nothing is written without a picture; false then.
bool engineXrgbPicture(const EngineFrame& frame, uint32_t* out, int32_t outPitch, bool blackLines);
// The colour of one R3:G3:B2 byte, as the picture's are shown (XRGB8888).
uint32_t engineXrgbOf332(uint8_t colour);

// The last frame's sound: 16-bit mono samples at rate Hz; none (count 0,
// rate 0) while the sound is off.
struct EngineSound {
  const int16_t* samples;
  uint32_t count;
  uint32_t rate;
};
EngineSound engineFrameSound();
// Sound on or off for the run (the output stage opens or closes at once).
void engineSetSound(bool on);
// The rate the sound is made at while it is on (SampleRate), in Hz.
int32_t engineSampleRate();
// The host audio's rate trim (a ratio close to 1) and the volume (0-100).
void engineSetSoundTrim(double trim);
void engineSetVolume(int32_t volume);

// Cycles the 68000 gets each frame (its two slices).
int32_t engineCyclesPerFrame();
// Time spent rendering and in the sound board and output stage, summed while
// measuring is on (from when it was switched on).
struct EngineTimes {
  double renderSeconds;
  uint32_t framesDrawn;
  double soundSeconds;
};
void engineMeasureTimes(bool on);
EngineTimes engineTimes();

// ---- Settings that matter while running ----------------------------------------
// Frame skip (the menu's 0-4; any value the settings allow): frames left
// undrawn after each drawn one; the next frame is drawn.
void engineSetFrameSkip(int32_t frames);
int32_t engineFrameSkip();
// The video hardware's row-scroll switch.
void engineSetRowScroll(bool on);
bool engineRowScroll();
// The four layers of the layer menu; all on at start, kept across loads.
enum EngineLayer : int32_t { ENGINE_SCROLL1 = 0, ENGINE_SCROLL2 = 1, ENGINE_SCROLL3 = 2, ENGINE_SPRITES = 3 };
void engineSetLayer(EngineLayer layer, bool on);
bool engineLayer(EngineLayer layer);
// The frame buffer's pixel form, 8 or 32: the picture is converted at once
// (and drawn again with a game loaded). False, changing nothing, for another
// depth or when the larger buffer cannot be had.
bool engineSetColourDepth(int32_t depth);
int32_t engineColourDepth();
// The sound output as bravik.ini gave it or as set since: on or off, its
// rate and its volume. Setting keeps the rate within 8,000-192,000 Hz and the
// volume within 0-100; the output stage opens again for a new rate or when
// the sound goes on or off (true then), a new volume alone changes only the
// volume.
struct EngineSoundSettings {
  bool on;
  int32_t sampleRate;  // Hz
  int32_t volume;      // 0-100
};
EngineSoundSettings engineSoundSettings();
bool engineSetSoundSettings(const EngineSoundSettings& sound);
// Throttle of bravik.ini: whether a host paces the frames to the board's rate.
bool engineThrottle();
// The machine switches a set-up dialog gives the game (the others come from
// bravik.ini): continue, free play, test mode and one to four players (0-3).
struct EngineSwitches {
  bool continueMode, freePlay, testMode;
  uint8_t playerCount;
};
EngineSwitches engineSwitches();
void engineSetSwitches(const EngineSwitches& switches);

// ---- States in memory ------------------------------------------------------------
// A saved state holds the running game's whole machine (docs/states.md): the
// 68000, every RAM block and extra RAM slot, the video and I/O registers,
// the palette, the EEPROM, the controls, the frame-skip and frame counters
// and the sound board; what is made from those (the decoded tiles, the
// colour table) is made again at a load. Bytes a state takes: 0 without a
// game.
uint32_t engineStateSize();
// Writes the state into buffer (at least engineStateSize() bytes); fails
// (NotAvailable) without a game or with a smaller buffer.
Failure engineSaveState(uint8_t* buffer, uint32_t size);
// Refuses a state that does not fit the running game (StateRefused, the text
// naming the cause: not a state, another format version, cut short, another
// game's, damaged, a part of the wrong size or with impossible values),
// leaving the game exactly as it was: everything is checked before anything
// changes.
Failure engineLoadState(const uint8_t* buffer, uint32_t size);
// Draws the running game's picture again from its memories (a state loaded
// while the desktop is paused shows at once); nothing without a game.
void engineRedraw();
// Frames run since the game was loaded (a state carries it).
uint64_t engineFrameCount();

// ---- State files ----------------------------------------------------------------
// Slots 1 to 9: Statedir (bravik.ini, "states/" by default) then SET.sN, SET
// the game's ROM set; "" without a game or for another slot.
constexpr int ENGINE_STATE_SLOTS = 9;
std::string engineStateFilePath(int slot);
// Writes the state to a new temporary file beside path, syncs it and renames
// it over path (the folder is made when missing), so that a failed or
// interrupted save keeps the state saved there before. FileError names why.
Failure engineSaveStateFile(const char* path);
// Reads and loads a state file; a missing, unreadable or too large file
// (above ENGINE_STATE_FILE_LIMIT bytes) is refused as engineLoadState
// refuses a state, the text naming the file.
constexpr uint32_t ENGINE_STATE_FILE_LIMIT = 16u << 20;
Failure engineLoadStateFile(const char* path);

// ---- Dumps ------------------------------------------------------------------------
// The "Dump" menu's files: the 68000's work RAM (MAINRAM) and program ROM in
// the 68000's byte order, the two QSound windows, a copy of the message log,
// the EEPROM's contents and the sound board's Z80 RAM, each as
// FOLDER/SET-NAME (NAME from engineDumpFileName).
enum EngineDump : int32_t {
  ENGINE_DUMP_RAM = 0,
  ENGINE_DUMP_ROM = 1,
  ENGINE_DUMP_QSOUND_RAM = 2,
  ENGINE_DUMP_MESSAGES = 3,
  ENGINE_DUMP_EEPROM = 4,
  ENGINE_DUMP_Z80_RAM = 5,
};
constexpr int ENGINE_DUMP_COUNT = 6;
constexpr const char* ENGINE_DUMP_FOLDER = "dumps";
// "ram.bin", "rom.bin", "qsound.bin", "messages.txt", "eeprom.bin", "z80ram.bin".
const char* engineDumpFileName(EngineDump what);
// Whether there is anything to dump: a game for all of them; the QSound
// windows only when its driver maps them, the Z80 RAM only with a sound
// board, the messages only while the log is open.
bool engineCanDump(EngineDump what);
// Writes the dump (replacing an older one the same way as a state file);
// path gets the file written. FileError or NotAvailable otherwise.
Failure engineDump(EngineDump what, const char* folder, std::string* path);
