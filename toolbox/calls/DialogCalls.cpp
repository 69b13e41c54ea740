#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <errno.h>

#include "Toolbox.h"
#include "dialogs/Dialog.h"
#include "resources/DialogTemplate.h"
#include "runtime/Context.h"
#include "runtime/ProcessFaults.h"
#include "runtime/ResourceFile.h"
#include "text/Font.h"

using tb::context;

namespace {

using tb::tellUser;

// The template, or nothing after saying why where the user should be told. A missing template
// is no fault of the file's: the caller sees nil and nothing is said.
std::optional<tb::DialogTemplate> templateFor(tb::Context& c, short dialogID) {
    const tb::Result<std::filesystem::path> file = tb::findResourceFile(c);
    if (!file) {
        tellUser(file.error());
        return std::nullopt;
    }
    tb::TemplateLookup lookup = tb::loadDialogTemplate(*file, dialogID);
    if (!lookup) {
        tellUser(lookup.error());
        return std::nullopt;
    }
    return std::move(*lookup);
}

}  // namespace

// Dialogs are always made in front of all windows, in storage of their own, so `dStorage` and
// `behind` change nothing.
DialogPtr GetNewDialog(short dialogID, void* /*dStorage*/, WindowPtr /*behind*/) {
    tb::Context& c = context();
    try {
        std::optional<tb::DialogTemplate> dialogTemplate = templateFor(c, dialogID);
        if (!dialogTemplate) {
            c.markFailed();
            return nil;
        }
        tb::Result<std::unique_ptr<tb::Font>> font = tb::Font::findSans(tb::Dialog::kTextPixels);
        if (!font)
            tellUser(font.error() + "; dialog text is left out");
        tb::Result<std::unique_ptr<tb::Dialog>> dialog = tb::Dialog::open(
            c.host(), *std::move(dialogTemplate), font ? std::move(*font) : nullptr);
        if (!dialog) {
            tellUser("the dialog could not be made: " + dialog.error());
            c.markFailed();
            return nil;
        }
        return &c.openDialog(std::move(*dialog));
    } catch (const std::bad_alloc&) {
        tellUser("out of memory");
        c.markFailed();
        return nil;
    }
}

void ModalDialog(ModalFilterUPP /*filterProc*/, short* itemHit) {
    tb::Context& c = context();
    // With no dialog there is nothing to wait for: no item was hit.
    tb::Dialog* front = c.frontDialog();
    const short hit = front != nullptr ? static_cast<short>(front->modal()) : 0;
    if (itemHit != nullptr)
        *itemHit = hit;
}

WindowPtr GetDialogWindow(DialogPtr theDialog) {
    return theDialog != nullptr ? &theDialog->window() : nil;
}

void DisposeDialog(DialogPtr theDialog) {
    // Only dialogs this context made and has not disposed of yet are freed.
    context().disposeDialog(theDialog);
}
