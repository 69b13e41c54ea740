// A modal dialog: a window drawn from a template, and the handling of the user's presses, keys
// and close requests that ends in an item hit.
//
// Items are numbered from 1 in the template's order. Where items overlap, a press goes to the
// first of them; parts of items outside the window are neither drawn nor pressed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "Window.h"
#include "core/LiveCount.h"
#include "core/Result.h"
#include "host/Host.h"
#include "resources/DialogTemplate.h"
#include "text/Font.h"

namespace tb {

class Dialog : public Counted<Dialog> {
  public:
    // The size of button labels and static text.
    static constexpr int kTextPixels = 13;

    // Opens the window in front of all others, draws the items and shows them. Without a font
    // the items are drawn without their text. Fails when the template has no items or the
    // host cannot open a window.
    static Result<std::unique_ptr<Dialog>> open(Host& host, DialogTemplate dialogTemplate,
                                                std::unique_ptr<Font> font);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    Window& window() { return window_; }
    // Whether the items are drawn with their text.
    bool hasFont() const { return font_ != nullptr; }
    const std::vector<DialogItem>& items() const { return template_.items; }

    // Blocks until the user hits an enabled item, and returns its number:
    // - a press in an enabled user item or static text returns it at once, button still held;
    // - a press in an enabled button tracks it, highlighted while the pointer is inside, and
    //   returns it when the button is released inside;
    // - Return, Enter and Escape return item 1 when it is enabled, highlighting it for a moment
    //   if it is a button;
    // - the window system's request to close the window returns item 1.
    // Everything else, presses outside enabled items included, is ignored.
    int modal();

    // The number of the item under a local position, or 0.
    int itemAt(LocalPoint local) const;

  private:
    Dialog(Host& host, DialogTemplate dialogTemplate, std::unique_ptr<Font> font,
           std::unique_ptr<HostWindow> opened);

    // The item each kind of event hits, if any.
    std::optional<int> pressed(const InputEvent& event);
    std::optional<int> keyed(const InputEvent& event);
    std::optional<int> closed(const InputEvent& event) const;

    void draw();
    void drawButton(int number);
    void drawStaticText(const DialogItem& item);
    // Inverts the inside of button `number`; a second call puts it back.
    void invertButton(int number);
    bool trackButton(int number);
    // Shows button `number` pressed for a moment, as a key press does.
    void flash(int number);
    static constexpr std::chrono::milliseconds kKeyFlash{100};

    void show();
    // Tells the window what its items are (see HostWindow::describeItems).
    void describe();

    Host& host_;
    DialogTemplate template_;
    std::unique_ptr<Font> font_;
    Window window_;
};

}  // namespace tb
