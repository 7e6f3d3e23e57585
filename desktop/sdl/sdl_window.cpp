// The desktop backend's window and present. One SDL window holds the menu
// bar (drawn by ImGui) and, below it, the view where the picture is shown:
// the engine's picture goes once a present into a streaming texture of its
// own size (XRGB8888, the 8-bit picture's colours made on the way), which
// the renderer scales into the view by the picture fit. The user may size
// the window; in full screen (at the desktop's resolution) the view is the
// whole screen and the menu bar shows over the picture while the pointer is
// on it or a menu is open. Events: sdl_input.cpp; menus and dialogs:
// sdl_ui.cpp; message boxes: sdl_message_box.cpp; sound: sdl_audio.cpp.
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>

#include "desktop/sdl/sdl_host.h"
#include "platform/platform.h"

SdlHost sdl;

namespace {

// Half the 1x picture: the smallest view the window can be sized to.
constexpr int MINIMUM_VIEW_WIDTH = 192, MINIMUM_VIEW_HEIGHT = 112;

bool startSdl() {
  if (sdl.ready) return true;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The close box already gives its window-close event; a quit event on top
  // would be a second close request. SDL_QUIT then comes only from signals.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SDL_Log("SDL_Init: %s", SDL_GetError());
    return false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImFont* font = io.Fonts->AddFontDefault();  // covers U+0020-U+00FF: æ, ø, å
  io.Fonts->Build();                          // sets the font's size
  ImGui::StyleColorsLight();
  sdl.menuHeight = int(font->FontSize + ImGui::GetStyle().FramePadding.y * 2);
  sdl.ready = true;
  return true;
}

void drawPicture(const PictureFit& fit) {
  if (!sdl.texture) return;
  const SDL_Rect dest = pictureArea();
  if (dest.w <= 0 || dest.h <= 0) return;
  SDL_SetTextureScaleMode(sdl.texture, fit.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &dest);
}

}  // namespace

void uploadPicture(const EngineFrame& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (!sdl.texture || SDL_LockTexture(sdl.texture, nullptr, &pixels, &pitch) != 0) return;
  const bool blackLines = sdl.textureRows == 2 * ENGINE_PICTURE_HEIGHT;
  engineXrgbPicture(frame, static_cast<uint32_t*>(pixels), pitch, blackLines);
  SDL_UnlockTexture(sdl.texture);
}

SDL_Rect viewArea() {
  int width = 0, height = 0;
  if (sdl.renderer) SDL_GetRendererOutputSize(sdl.renderer, &width, &height);
  const int top = sdl.fullScreen ? 0 : sdl.menuHeight;
  return {0, top, width, std::max(0, height - top)};
}

SDL_Rect pictureArea() {
  const SDL_Rect view = viewArea();
  const PictureRect shown = fitPicture(sdl.fit, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT, view.w, view.h);
  return {view.x + shown.x, view.y + shown.y, shown.width, shown.height};
}

bool hostOpenWindow(const char* title, int32_t viewWidth, int32_t viewHeight) {
  if (sdl.window || !startSdl()) return sdl.window != nullptr;
  sdl.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, viewWidth,
                                viewHeight + sdl.menuHeight, SDL_WINDOW_RESIZABLE);
  if (!sdl.window) {
    SDL_Log("SDL_CreateWindow: %s", SDL_GetError());
    return false;
  }
  sdl.viewWidth = viewWidth;
  sdl.viewHeight = viewHeight;
  SDL_SetWindowMinimumSize(sdl.window, MINIMUM_VIEW_WIDTH, MINIMUM_VIEW_HEIGHT + sdl.menuHeight);
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  ImGui_ImplSDL2_InitForSDLRenderer(sdl.window);
  ImGui_ImplSDLRenderer_Init(sdl.renderer);
  SDL_RaiseWindow(sdl.window);
  startPads();
  return true;
}

void hostCloseWindow() {
  if (!sdl.window) return;
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  stopPads();
  if (sdl.texture) SDL_DestroyTexture(sdl.texture);
  SDL_DestroyRenderer(sdl.renderer);
  SDL_DestroyWindow(sdl.window);
  SDL_Quit();
  sdl = SdlHost{};
}

// In full screen this sets the size the window comes back to.
void hostSetViewSize(int32_t width, int32_t height) {
  if (!sdl.window || width <= 0 || height <= 0) return;
  sdl.viewWidth = width;
  sdl.viewHeight = height;
  SDL_SetWindowSize(sdl.window, width, height + sdl.menuHeight);
}

bool hostViewSize(int32_t* width, int32_t* height) {
  if (!sdl.window) return false;
  *width = sdl.viewWidth;
  *height = sdl.viewHeight;
  return true;
}

bool hostSetFullScreen(bool fullScreen) {
  if (!sdl.window) return false;
  if (fullScreen == sdl.fullScreen) return true;
  if (SDL_SetWindowFullscreen(sdl.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    SDL_Log("SDL_SetWindowFullscreen: %s", SDL_GetError());
    return false;
  }
  sdl.fullScreen = fullScreen;
  return true;
}

bool hostFullScreen() { return sdl.fullScreen; }

HostPixelFormat hostPixelFormat() {
  const uint32_t format =
      sdl.window ? SDL_GetWindowPixelFormat(sdl.window) : uint32_t(SDL_PIXELFORMAT_RGB888);
  if (SDL_PIXELTYPE(format) == SDL_PIXELTYPE_INDEX8) return {8, true, 0, 0, 0};
  int bits = 0;
  Uint32 red = 0, green = 0, blue = 0, alpha = 0;
  SDL_PixelFormatEnumToMasks(format, &bits, &red, &green, &blue, &alpha);
  return {uint32_t(SDL_BYTESPERPIXEL(format) * 8), false, red, green, blue};
}

int32_t hostPreparePicture(int32_t rows) {
  if (!sdl.renderer) return 0;
  if (sdl.texture) SDL_DestroyTexture(sdl.texture);
  sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  ENGINE_PICTURE_WIDTH, rows);
  sdl.textureRows = sdl.texture ? rows : 0;
  void* pixels = nullptr;
  int pitch = 0;
  if (!sdl.texture || SDL_LockTexture(sdl.texture, nullptr, &pixels, &pitch) != 0) {
    SDL_Log("SDL_CreateTexture: %s", SDL_GetError());
    return 0;
  }
  SDL_UnlockTexture(sdl.texture);
  return pitch;
}

void hostPresent(const EngineFrame& frame, const HostScreen& screen) {
  if (!sdl.renderer) return;
  sdl.fit = screen.fit;
  uploadPicture(frame);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The backend reads the global mouse state, which synthetic pointer motion
  // (xdotool under Xvfb) does not move; the window's own state is reliable.
  if (SDL_GetMouseFocus() == sdl.window) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    ImGui::GetIO().MousePos = ImVec2(float(x), float(y));
  }
  ImGui::NewFrame();
  drawScreenParts(screen);
  drawMessageBox();
  ImGui::Render();
  SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
  SDL_RenderClear(sdl.renderer);
  drawPicture(screen.fit);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(sdl.renderer);
}

void platformSetWindowTitle(const char* title) {
  if (sdl.window) SDL_SetWindowTitle(sdl.window, title ? title : "");
}

void hostSetThreadPriority(HostPriority priority) {
  SDL_ThreadPriority level = SDL_THREAD_PRIORITY_NORMAL;
  if (priority > 0) level = SDL_THREAD_PRIORITY_HIGH;
  if (priority < 0) level = SDL_THREAD_PRIORITY_LOW;
  SDL_SetThreadPriority(level);
}

void hostSleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }
