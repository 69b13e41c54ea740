// What the SDL host does through Xlib on an X display, beside what SDL does: the program's own
// handlers for a lost connection and refused requests, the events it reads itself, the real
// state of the pointer, the keyboard focus, and the desktop's scale hint.
#pragma once

#include <optional>
#include <string>

#include "host/FatalHandler.h"
#include "host/sdl/WindowSystem.h"

namespace tb::x11 {

// Before SDL connects: Xlib's default handlers print their own text and end the process for
// harmless refusals. Restored by restoreErrorHandlers.
void installErrorHandlers(FatalHandler onFatal, WarningHandler onWarning);
void restoreErrorHandlers();
// From when SDL has connected: a broken connection ends the program with one line.
void installLostDisplayHandler();

// An X event, as SDL hands it over, reduced to what the host acts on.
NativeEvent decode(const SDL_Event& event);

// Where the pointer is, relative to `window`, and whether the left button is down, as the
// server sees it now, whatever window, grab or focus the events went to.
std::optional<PointerState> queryPointer(void* display, unsigned long window);

// Asks the window manager to keep `window`'s content where the window is put, with its frame
// round it (StaticGravity), rather than the frame there. Before the window is first shown.
void keepContentInPlace(void* display, unsigned long window);

// Gives `window` the keyboard.
void takeKeyboard(void* display, unsigned long window);

// The screen a display name such as "host:1.2" names (2), 0 when it names none.
int screenNamed(const char* displayName);

// The Xft.dpi resource of the display, if it has one.
std::optional<std::string> xftDpi(void* display);

}  // namespace tb::x11
