// The classic-style toolbox calls, with the names, records and argument order the program uses.
// Each call acts on the current toolbox context (runtime/Context.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Geometry.h"
#include "core/Pattern.h"

namespace tb {
class Port;
class Region;
class Window;
class Dialog;
}  // namespace tb

using Point = tb::Point;
using Rect = tb::Rect;
using Pattern = tb::Pattern;
using Boolean = bool;

// One port type under both names: the program records the current port with GetPort into
// either kind of variable.
using GrafPtr = tb::Port*;
using CGrafPtr = tb::Port*;
using WindowPtr = tb::Window*;
using DialogPtr = tb::Dialog*;
using RgnHandle = tb::Region*;
// Modal dialogs here always use the standard handling, so the only filter there is is none.
using ModalFilterUPP = std::nullptr_t;

inline constexpr std::nullptr_t nil = nullptr;

// Pen transfer modes.
enum : short { srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3 };

// Dialogs (DialogCalls.cpp).
DialogPtr GetNewDialog(short dialogID, void* dStorage, WindowPtr behind);
void ModalDialog(ModalFilterUPP filterProc, short* itemHit);
WindowPtr GetDialogWindow(DialogPtr theDialog);
void DisposeDialog(DialogPtr theDialog);

// Ports (PortCalls.cpp).
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
void SetPortWindowPort(WindowPtr window);

// The cursor (CursorCalls.cpp).
void InitCursor();

// Drawing with the current port's pen, and showing what was drawn (DrawingCalls.cpp).
void PenMode(short mode);
void PenPat(const Pattern* pat);
void FrameRect(const Rect* r);
void PaintArc(const Rect* r, short startAngle, short arcAngle);
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

// Regions (RegionCalls.cpp).
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);

// Events (EventCalls.cpp).
Boolean Button();
void GetMouse(Point* mouseLoc);

// Process (ProcessCalls.cpp).
[[noreturn]] void ExitToShell();
