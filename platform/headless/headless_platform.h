// Test and tool controls of the headless backend: no display; message boxes
// are recorded (and optionally echoed) and answered at once, titles are
// recorded, and key state is scripted.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct HeadlessMessageBox {
  std::string text;
  std::string caption;
};

const std::vector<HeadlessMessageBox>& headlessMessageBoxes();
const std::vector<std::string>& headlessTitles();
const std::string& headlessCurrentTitle();
void headlessClearRecords();

// Every message box is also written to this stream as "caption: text" (none
// when null, the default).
void headlessEchoMessageBoxes(FILE* stream);

// Holds a key down (true) or releases it (false). Pressing a key also notes
// it as "pressed since the last query".
void headlessSetKey(int virtualKey, bool down);
// A press and release between two queries: only the "pressed since" note.
void headlessTapKey(int virtualKey);
void headlessReleaseAllKeys();

// Gamepads (platform/gamepad.h): a pad connected takes the first free slot
// (returned; -1 when all four are taken); a button held down counts a press.
int headlessConnectPad(const char* name);
void headlessDisconnectPad(int slot);
void headlessSetPadButton(int slot, int button, bool down);
void headlessDisconnectAllPads();

// ---- Windows, dialogs and the display -------------------------------------
#include <functional>

#include "platform/ddraw.h"
#include "platform/dialog.h"
#include "platform/window.h"

// Forgets every window, menu, message, surface, injected failure and script,
// and resets the desktop format, priority and sleep records, the audio
// device (headlessAudioReset) and the pads.
void headlessResetHost();

// Host calls that can be made to fail.
void headlessFailLoadMenu(bool fail);
void headlessFailRegisterClass(bool fail);
void headlessFailCreateWindow(bool fail);
// Full screen is refused (platformSetFullScreen returns false).
void headlessFailFullScreen(bool fail);
// Every call of that kind fails with code until cleared (code 0 clears).
void headlessFailDdCall(DdCall call, DdResult code);
// The primary surface's pixel format (default: 32 bits, masks 0xFF0000,
// 0x00FF00, 0x0000FF).
void headlessSetDesktopFormat(const DdPixelFormat& format);
// Locks that leave out the pitch (DDSD_PITCH clear), or report another one.
void headlessLockReportsPitch(bool reports);
void headlessLockPitchOverride(int32_t pitch);  // 0: the surface's own

// The first top-level window still open (0 when none).
PlatformWindow headlessMainWindow();
// What the blits left in the window's client area: width x height pixels of
// headlessClientDepth bits (8: one byte each; 32: XRGB8888 words, host order).
const std::vector<uint8_t>& headlessClientPicture(PlatformWindow window, int* width, int* height);
int headlessClientDepth(PlatformWindow window);
int headlessBlitCount();
int headlessSystemPaletteCalls();

int headlessThreadPriority();
uint32_t headlessSleptMilliseconds();
int headlessSleepCalls();

// Called at the start of every pumping round (each time the message pump
// begins to take waiting messages) with the round number, from 1.
void headlessSetPumpHook(std::function<void(uint32_t round)> hook);
uint32_t headlessPumpRounds();
// Posts WM_KEYDOWN for the key to the main window.
void headlessPostKeyDown(int virtualKey, bool autoRepeat);

// Scripted dialog actions, run one by one while a dialog's message loop waits,
// on the dialog created last. Selecting as a user would notifies the dialog.
void headlessQueueDialogSelect(int32_t control, int index);
// By the entry's whole text, or else by its first column (the text before a tab).
void headlessQueueDialogSelectText(int32_t control, const std::string& text);
void headlessQueueDialogDoubleClick(int32_t control, int index);
void headlessQueueDialogClick(int32_t control);
void headlessQueueDialogCloseBox();
// A check box ticked or cleared, a slider moved, as a user would.
void headlessQueueDialogCheck(int32_t control, bool checked);
void headlessQueueDialogSlide(int32_t control, int value);
// A key pressed while the dialog has the keyboard (Enter, Escape).
void headlessQueueDialogKey(int virtualKey);
void headlessQueueDialogCall(std::function<void(PlatformWindow dialog)> call);
// Times a message loop waited with no script left (the loop then ended as if quit).
int headlessDialogStarved();
// Resources of the dialogs created, in order.
const std::vector<int32_t>& headlessDialogsCreated();
// Entries of a list box of an open dialog.
std::vector<std::string> headlessListBoxItems(PlatformWindow dialog, int32_t control);

// An entry of the main window's menu as the user would see it now.
struct HeadlessMenuItem {
  bool found = false, shown = false, checked = false, grayed = false;
  std::string caption;
};
HeadlessMenuItem headlessMenuItem(int32_t identifier);
// The text shown over the main window's picture ("" for none).
std::string headlessBanner();
// Every state the progress bar was shown in, in order (total 0: removed).
struct HeadlessProgress {
  uint32_t done, total;
};
const std::vector<HeadlessProgress>& headlessProgress();

// The user drags the main window's view to this size (WM_SIZE follows).
void headlessUserResize(int32_t width, int32_t height);
// How the main window's picture fills its view.
PictureFit headlessPictureFit();

// ---- Audio ----------------------------------------------------------------
#include "platform/audio.h"

// The headless audio device: what is queued waits until a test plays it.
// The queue is counted; the samples themselves go to the record.
struct HeadlessAudio {
  bool open = false;
  bool running = false;
  uint32_t rate = 0;
  uint32_t bufferSamples = 0;  // granted as asked
  uint32_t opens = 0, clears = 0;
  uint64_t queuedTotal = 0;  // samples queued since the last reset
};
const HeadlessAudio& headlessAudio();
// Closes the device and forgets every record and injected failure.
void headlessAudioReset();
// Opening fails with the reason "no audio device" while set.
void headlessAudioFailOpen(bool fail);
// The device takes up to count samples from the front of the queue (nothing
// while stopped); returns how many it got.
uint32_t headlessAudioPlay(uint32_t count);
// While on (the default), every queued sample is also kept, in order.
void headlessAudioRecord(bool on);
const std::vector<int16_t>& headlessAudioRecorded();
