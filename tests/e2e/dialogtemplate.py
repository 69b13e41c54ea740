"""Where the program's dialog puts its parts, read from its template file as the program reads
it: the file ELASTRACK_RESOURCES_FILE names (CTest sets it), else resources/dialogs.json of this
source tree.

All points are (x, y) in window coordinates.
"""

import json
import os
from dataclasses import dataclass

SOURCE_TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "resources", "dialogs.json")


@dataclass(frozen=True)
class Dialog:
    title: str
    item1: tuple  # the centre of item 1, the Done button
    drag_from: tuple  # a point in the drag area, 30% of the way into it from its top left


def _point_in(rect, fraction_percent):
    """The point `fraction_percent` of the way from the rectangle's top left to its bottom
    right, rounded towards the top left."""
    return (rect["left"] + (rect["right"] - rect["left"]) * fraction_percent // 100,
            rect["top"] + (rect["bottom"] - rect["top"]) * fraction_percent // 100)


def load(dialog_id=1234, path=None):
    """The dialog with `dialog_id` of the template file; the drag area is its first enabled
    user item."""
    path = path or os.environ.get("ELASTRACK_RESOURCES_FILE") or SOURCE_TEMPLATES
    with open(path, encoding="utf-8") as f:
        dialogs = json.load(f)["dialogs"]
    found = [d for d in dialogs if d["id"] == dialog_id]
    if not found:
        raise LookupError(f"{path}: no dialog {dialog_id}")
    items = found[0]["items"]
    drag_areas = [item for item in items if item["kind"] == "userItem" and item["enabled"]]
    if not drag_areas:
        raise LookupError(f"{path}: dialog {dialog_id} has no enabled user item")
    return Dialog(title=found[0]["title"], item1=_point_in(items[0]["rect"], 50),
                  drag_from=_point_in(drag_areas[0]["rect"], 30))
