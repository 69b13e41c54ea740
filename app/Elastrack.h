// The band-tracking demo: a dialog in which a drag draws an elastic band figure.
#pragma once

#include "calls/Toolbox.h"

void HandleDLOG(DialogPtr theDialog);
void Elastrack(Point anchorPt);
void DrawStuff(const Rect* theRect);
void FanStuff(Rect* theRect);
Rect* CheckRect(Rect* theRect);
