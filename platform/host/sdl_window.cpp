#include "platform/host/sdl_window.h"

#include <SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dos/machine_config.h"

namespace {

struct HostWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* upload = nullptr;  // streaming: the frame as sent
  SDL_Texture* frame = nullptr;   // render target: the frame as the renderer holds it, unscaled
  int width = 0, height = 0;
  RgbFrame last;                  // shown again on a repaint
};

HostWindow host;
bool videoStarted = false;

// Where the frame goes in the renderer's output: 4:3, as large as fits, centred.
SDL_Rect FrameRect() {
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(host.renderer, &outputWidth, &outputHeight);
  SDL_Rect rect;
  if (outputWidth * 3 > outputHeight * 4) {
    rect.h = outputHeight;
    rect.w = outputHeight * 4 / 3;
  } else {
    rect.w = outputWidth;
    rect.h = outputWidth * 3 / 4;
  }
  rect.x = (outputWidth - rect.w) / 2;
  rect.y = (outputHeight - rect.h) / 2;
  return rect;
}

void DestroyWindow() {
  if (host.frame != nullptr) SDL_DestroyTexture(host.frame);
  if (host.upload != nullptr) SDL_DestroyTexture(host.upload);
  if (host.renderer != nullptr) SDL_DestroyRenderer(host.renderer);
  if (host.window != nullptr) SDL_DestroyWindow(host.window);
  host = HostWindow{};
}

// The last frame into the target texture, the target scaled into the window.
void Render() {
  SDL_UpdateTexture(host.upload, nullptr, host.last.pixels.data(), host.width * 3);
  SDL_SetRenderTarget(host.renderer, host.frame);
  SDL_RenderCopy(host.renderer, host.upload, nullptr, nullptr);
  SDL_SetRenderTarget(host.renderer, nullptr);
  SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
  SDL_RenderClear(host.renderer);
  const SDL_Rect rect = FrameRect();
  SDL_RenderCopy(host.renderer, host.frame, nullptr, &rect);
  SDL_RenderPresent(host.renderer);
}

void ToScreen(int* x, int* y) {
  int windowWidth = 1, windowHeight = 1, outputWidth = 1, outputHeight = 1;
  SDL_GetWindowSize(host.window, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(host.renderer, &outputWidth, &outputHeight);
  const SDL_Rect rect = FrameRect();
  if (rect.w <= 0 || rect.h <= 0 || windowWidth <= 0 || windowHeight <= 0) return;
  const int64_t outputX = int64_t{*x} * outputWidth / windowWidth - rect.x;
  const int64_t outputY = int64_t{*y} * outputHeight / windowHeight - rect.y;
  *x = static_cast<int>(std::clamp<int64_t>(outputX * host.width / rect.w, 0, host.width - 1));
  *y = static_cast<int>(std::clamp<int64_t>(outputY * host.height / rect.h, 0, host.height - 1));
}

bool SetVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Whether a Wayland compositor can be reached at all: through an absolute
// WAYLAND_DISPLAY, or a socket in XDG_RUNTIME_DIR. Without either the Wayland
// library prints its own complaint on stderr when SDL probes it.
bool WaylandReachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (display != nullptr && display[0] == '/') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info;
  return runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode);
}

// SDL's video with the drivers that can show a window here: the user's
// SDL_VIDEODRIVER, else SDL's own choice, else (no Wayland to reach) X11
// when DISPLAY names a server and the console's KMS/DRM.
bool InitVideoSubsystem(std::string* reason) {
  if (SetVariable("SDL_VIDEODRIVER") || WaylandReachable()) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    *reason = SDL_GetError();
    return false;
  }
  const bool x11 = SetVariable("DISPLAY");
  for (const char* driver : {"x11", "kmsdrm"}) {
    if (!x11 && std::strcmp(driver, "x11") == 0) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The first driver's failure says most: X11's when DISPLAY is set.
    if (!started && reason->empty()) *reason = SDL_GetError();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    if (started) return true;
  }
  if (!x11) *reason = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
  return false;
}

}  // namespace

bool StartHostVideo(std::string* reason) {
  if (videoStarted) return true;
  // Ctrl-C belongs to the text screen's Ctrl-Break handling, not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!InitVideoSubsystem(reason)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    *reason = std::string("SDL video driver ") + (driver != nullptr ? driver : "(none)") + " shows no window";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  videoStarted = true;
  return true;
}

void StopHostVideo() {
  DestroyWindow();
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted = false;
}

bool OpenHostWindow(int width, int height, std::string* reason) {
  DestroyWindow();
  const int scale = std::max(1, Machine().scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (Machine().fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  host.window =
      SDL_CreateWindow("MRQ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale, flags);
  if (host.window != nullptr) {
    host.renderer = SDL_CreateRenderer(host.window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (host.renderer == nullptr) {
      host.renderer = SDL_CreateRenderer(host.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
  }
  if (host.renderer != nullptr) {
    host.upload = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width, height);
    host.frame = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  }
  if (host.upload == nullptr || host.frame == nullptr) {
    *reason = SDL_GetError();
    DestroyWindow();
    return false;
  }
  // Whole screen pixels: no smoothing when the frame is scaled.
  SDL_SetTextureScaleMode(host.upload, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(host.frame, SDL_ScaleModeNearest);
  host.width = width;
  host.height = height;
  host.last.width = width;
  host.last.height = height;
  host.last.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
  SDL_ShowCursor(SDL_DISABLE);  // the emulated mouse cursor is drawn in the frame
  Render();
  return true;
}

void CloseHostWindow() { DestroyWindow(); }

bool HostWindowOpen() { return host.window != nullptr; }

void PresentHostFrame(const RgbFrame& frame) {
  if (host.window == nullptr || frame.width != host.width || frame.height != host.height) return;
  host.last = frame;
  Render();
}

void RepaintHostWindow() {
  if (host.window != nullptr) Render();
}

bool ReadHostWindowFrame(RgbFrame* frame) {
  if (host.window == nullptr) return false;
  frame->width = host.width;
  frame->height = host.height;
  frame->pixels.assign(static_cast<size_t>(host.width) * host.height * 3, 0);
  SDL_SetRenderTarget(host.renderer, host.frame);
  const int read = SDL_RenderReadPixels(host.renderer, nullptr, SDL_PIXELFORMAT_RGB24, frame->pixels.data(),
                                        host.width * 3);
  SDL_SetRenderTarget(host.renderer, nullptr);
  return read == 0;
}

void MouseEventToScreen(SDL_Event* event) {
  if (host.window == nullptr) return;
  switch (event->type) {
    case SDL_MOUSEMOTION: ToScreen(&event->motion.x, &event->motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: ToScreen(&event->button.x, &event->button.y); break;
    default: break;
  }
}
