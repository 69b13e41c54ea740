// The dialog loop and the band tracker. Every drag draws its figures with the pen in
// exclusive-or mode, so drawing a figure a second time erases it and no background is saved.
#include "Elastrack.h"

// Runs the modal loop until item 1 is hit; every other item starts one drag with the
// dialog's port current for exactly that drag.
void HandleDLOG(DialogPtr theDialog) {
    short itemHit;
    GrafPtr oldPort;
    Point anchorPt;

    do {
        ModalDialog(nil, &itemHit);
        if (itemHit != 1) {
            GetPort(&oldPort);
            SetPortWindowPort(GetDialogWindow(theDialog));
            GetMouse(&anchorPt);
            Elastrack(anchorPt);
            SetPort(oldPort);
        }
    } while (itemHit != 1);

    DisposeDialog(theDialog);
}

// Follows the mouse while the button is held, keeping the figure of the band from the anchor
// to the mouse on screen; erases it when the button is released.
void Elastrack(Point anchorPt) {
    RgnHandle rgnHandle;
    CGrafPtr currentPort;
    Point curMousePt;
    Rect rubberRect;
    Pattern gray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

    rgnHandle = NewRgn();
    GetPort(&currentPort);
    PenMode(srcXor);
    PenPat(&gray);

    GetMouse(&curMousePt);
    rubberRect.top = anchorPt.v;
    rubberRect.left = anchorPt.h;
    rubberRect.bottom = curMousePt.v;
    rubberRect.right = curMousePt.h;
    DrawStuff(&rubberRect);

    while (Button()) {
        GetMouse(&curMousePt);
        if (curMousePt.h == rubberRect.right && curMousePt.v == rubberRect.bottom)
            continue;

        DrawStuff(&rubberRect);
        rubberRect.bottom = curMousePt.v;
        rubberRect.right = curMousePt.h;
        DrawStuff(&rubberRect);
        QDFlushPortBuffer(currentPort, GetPortVisibleRegion(currentPort, rgnHandle));
    }

    DrawStuff(&rubberRect);
    QDFlushPortBuffer(currentPort, GetPortVisibleRegion(currentPort, rgnHandle));
    DisposeRgn(rgnHandle);
}

// Draws the band figure, the frame and the fan, from a normalised copy of the band rectangle.
void DrawStuff(const Rect* theRect) {
    Rect curRect;

    curRect.top = theRect->top;
    curRect.left = theRect->left;
    curRect.bottom = theRect->bottom;
    curRect.right = theRect->right;

    FrameRect(CheckRect(&curRect));
    FanStuff(CheckRect(&curRect));
}

// Six wedges of 45 degrees, one every 60 degrees round the inscribed oval.
void FanStuff(Rect* theRect) {
    short ang;

    for (ang = 0; ang < 360; ang += 60)
        PaintArc(theRect, ang, 45);
}

// Puts top above bottom and left before right, in place; returns the rectangle it was given.
Rect* CheckRect(Rect* theRect) {
    short temp;

    if (theRect->top > theRect->bottom) {
        temp = theRect->top;
        theRect->top = theRect->bottom;
        theRect->bottom = temp;
    }
    if (theRect->left > theRect->right) {
        temp = theRect->left;
        theRect->left = theRect->right;
        theRect->right = temp;
    }
    return theRect;
}
