/*
 * Puts up a dialog from a template and runs it until an item answers. open() gets a window before
 * the constructor draws the items, flushes the port and describes them to the host; modal() then
 * turns events into an item number or nothing. Items are numbered from 1 in template order, and 0
 * stands for no item. Drawing goes to the port, so show() has to follow it, and a highlight is an
 * inversion that a second one must undo.
 */
#include "Dialog.h"

#include <optional>
#include <string>
#include <string_view>

#include "Controls.h"

namespace tb {

namespace {

constexpr Pixel kDisabledGray = 0x00808080;
constexpr Pixel kUserItemFrame = 0x00C8C8C8;
constexpr int kButtonRadius = 7;

// The default button, item 1, is outlined three times as heavily as the others.
int outlineWidth(int number) {
    return number == 1 ? 3 : 1;
}

Box boxOf(const DialogItem& item) {
    return Box::fromRect(item.rect);
}

// The inside of a button, within its outline: what its label uses and a highlight inverts.
Box buttonInside(const DialogItem& item, int number) {
    // A button too small for its outline gives an empty box here, not one with crossed edges.
    return inset(boxOf(item), outlineWidth(number));
}

// The corner radius shrinks with the outline, so that the outline keeps its thickness round the
// corners: 7 - 3 = 4 for item 1, 7 - 1 = 6 for the others.
int insideRadius(int number) {
    return std::max(kButtonRadius - outlineWidth(number), 0);
}

// Breaks `text` into lines no wider than `width` at spaces and newlines. A word wider than
// the line stands on a line of its own.
std::vector<std::string> wrapped(const Font& font, std::string_view text, int width) {
    std::vector<std::string> lines;
    const int spaceWidth = font.measure(" ");
    std::size_t start = 0;
    // With <= an empty text still gives one empty line, and "a\n" gives "a" and an empty line; the
    // last paragraph sets start to size + 1, which ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        int lineWidth = 0;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            const std::size_t wordEnd = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string_view word = paragraph.substr(at, wordEnd - at);
            at = wordEnd + 1;
            // Leading and repeated spaces give empty words, which are dropped, so words on a line
            // are joined by single spaces.
            if (word.empty())
                continue;
            const int wordWidth = font.measure(word);
            // With words 30 and 40 wide, a space of 5 and a width of 70, 30 + 5 + 40 = 75 breaks
            // the line. The test for an empty line keeps a too wide word from leaving a blank line
            // before it.
            if (!line.empty() && lineWidth + spaceWidth + wordWidth > width) {
                lines.push_back(std::move(line));
                // A moved-from string has no specified contents, so it is emptied before reuse.
                line.clear();
                lineWidth = 0;
            }
            if (!line.empty()) {
                line += ' ';
                lineWidth += spaceWidth;
            }
            line += word;
            lineWidth += wordWidth;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

Result<std::unique_ptr<Dialog>> Dialog::open(Host& host, DialogTemplate dialogTemplate,
                                             std::unique_ptr<Font> font) {
    // Item 1 is what keys and close requests answer with, so a dialog cannot do without it.
    if (dialogTemplate.items.empty())
        return Failure{"a dialog needs an item 1"};
    // The title and bounds are read before the template is moved into the dialog below.
    std::unique_ptr<HostWindow> window =
        host.openWindow({dialogTemplate.title, Box::fromRect(dialogTemplate.bounds)});
    if (!window)
        return Failure{"the host could not open a window"};
    return std::unique_ptr<Dialog>(
        new Dialog(host, std::move(dialogTemplate), std::move(font), std::move(window)));
}

Dialog::Dialog(Host& host, DialogTemplate dialogTemplate, std::unique_ptr<Font> font,
               std::unique_ptr<HostWindow> opened)
    : host_(host),
      template_(std::move(dialogTemplate)),
      font_(std::move(font)),
      window_(std::move(opened)) {
    draw();
    show();
    describe();
}

void Dialog::describe() {
    std::vector<ItemDescription> described;
    for (const DialogItem& item : template_.items) {
        ItemDescription d;
        switch (item.kind) {
            case ItemKind::Button:
                d.kind = ItemDescription::Kind::Button;
                break;
            case ItemKind::StaticText:
                d.kind = ItemDescription::Kind::Text;
                break;
            case ItemKind::UserItem:
                d.kind = ItemDescription::Kind::Area;
                break;
        }
        d.box = boxOf(item);
        d.text = item.text;
        d.enabled = item.enabled;
        described.push_back(std::move(d));
    }
    window_.hostWindow().describeItems(described);
}

void Dialog::show() {
    Port& port = window_.port();
    port.flush(port.visibleRegion());
}

void Dialog::draw() {
    Port& port = window_.port();
    port.fillBox(port.bounds(), kWhite);
    for (std::size_t i = 0; i < template_.items.size(); ++i) {
        const DialogItem& item = template_.items[i];
        switch (item.kind) {
            case ItemKind::Button:
                drawButton(static_cast<int>(i) + 1);
                break;
            case ItemKind::StaticText:
                drawStaticText(item);
                break;
            case ItemKind::UserItem:
                frameBox(port, boxOf(item), kUserItemFrame);
                break;
        }
    }
}

void Dialog::drawButton(int number) {
    Port& port = window_.port();
    const DialogItem& item = template_.items[number - 1];
    const Pixel ink = item.enabled ? kBlack : kDisabledGray;
    const Box inside = buttonInside(item, number);
    // The outline is what remains of the ink after the white inside is painted over it, so the
    // order of these two fills matters.
    fillRoundBox(port, boxOf(item), kButtonRadius, ink);
    fillRoundBox(port, inside, insideRadius(number), kWhite);
    if (!font_)
        return;
    const int x = inside.left + (inside.width() - font_->measure(item.text)) / 2;
    // Centres ascent plus descent, then steps down to the baseline: height 18, ascent 9 and
    // descent 3 give (18 - 12) / 2 + 9 = 12 below the inside's top.
    const int baseline =
        inside.top + (inside.height() - font_->ascent() - font_->descent()) / 2 + font_->ascent();
    font_->draw(port, item.text, x, baseline, inside, ink);
}

void Dialog::drawStaticText(const DialogItem& item) {
    if (!font_)
        return;
    const Box box = boxOf(item);
    int baseline = box.top + font_->ascent();
    for (const std::string& line : wrapped(*font_, item.text, box.width())) {
        // Stops at the first line whose top is at or below the box's bottom; a line that fits only
        // in part is still drawn, with the box passed along.
        if (baseline - font_->ascent() >= box.bottom)
            break;
        font_->draw(window_.port(), line, box.left, baseline, box, kBlack);
        baseline += font_->lineHeight();
    }
}

void Dialog::invertButton(int number) {
    invertRoundBox(window_.port(), buttonInside(template_.items[number - 1], number),
                   insideRadius(number));
}

int Dialog::itemAt(LocalPoint local) const {
    if (!window_.port().bounds().contains(local.x, local.y))
        return 0;
    // Where items overlap, the lowest number wins.
    for (std::size_t i = 0; i < template_.items.size(); ++i) {
        if (boxOf(template_.items[i]).contains(local.x, local.y))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool Dialog::trackButton(int number) {
    const Box area = boxOf(template_.items[number - 1]);
    const auto pointerInside = [&] {
        host_.takeInput();
        const LocalPoint local = window_.toLocal(host_.pointer());
        return area.contains(local.x, local.y);
    };
    // Tracking starts from a press on this item, so the pointer is taken to be inside at first.
    bool highlighted = true;
    invertButton(number);
    show();
    for (host_.pollButton(); host_.buttonDown(); host_.pollButton()) {
        // Inverts only when the pointer crosses the edge; inverting on every poll would make the
        // button flicker.
        if (pointerInside() != highlighted) {
            highlighted = !highlighted;
            invertButton(number);
            show();
        }
    }
    // The pointer may have moved since the last poll, so the answer comes from a new look, while
    // `highlighted` tells whether an inversion is still to be undone.
    const bool releasedInside = pointerInside();
    if (highlighted) {
        invertButton(number);
        show();
    }
    return releasedInside;
}

void Dialog::flash(int number) {
    invertButton(number);
    show();
    host_.pause(kKeyFlash);
    invertButton(number);
    show();
}

std::optional<int> Dialog::pressed(const InputEvent& event) {
    const int number = itemAt(window_.toLocal(event.where));
    // The test for 0 must come first, because number - 1 would otherwise index outside the items.
    if (number == 0 || !template_.items[number - 1].enabled)
        return std::nullopt;
    // Other kinds answer at the press itself; a button is tracked until release and answers only
    // if that happens inside.
    if (template_.items[number - 1].kind != ItemKind::Button || trackButton(number))
        return number;
    return std::nullopt;
}

std::optional<int> Dialog::keyed(const InputEvent& event) {
    const DialogItem& first = template_.items.front();
    if (event.key == KeyCode::Other || !first.enabled)
        return std::nullopt;
    // An item 1 that is not a button answers without a flash.
    if (first.kind == ItemKind::Button)
        flash(1);
    return 1;
}

std::optional<int> Dialog::closed(const InputEvent& event) const {
    // A close request that names no window counts as meant for this dialog. Unlike a key, it
    // answers 1 even when item 1 is disabled.
    if (event.window == nullptr || event.window == &window_.hostWindow())
        return 1;
    return std::nullopt;
}

int Dialog::modal() {
    for (;;) {
        const InputEvent event = host_.nextEvent();
        std::optional<int> hit;
        switch (event.kind) {
            case InputEvent::Kind::Press:
                hit = pressed(event);
                break;
            case InputEvent::Kind::Key:
                hit = keyed(event);
                break;
            case InputEvent::Kind::Close:
                hit = closed(event);
                break;
            // Nothing waits for this event, since trackButton() polls the button's state itself.
            case InputEvent::Kind::Release:
                break;
        }
        if (hit)
            return *hit;
    }
}

}  // namespace tb
