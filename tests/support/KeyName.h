// The word the test probes write for a key the host reports ("key return"), and the tests read.
#pragma once

#include "host/Host.h"

namespace support {

inline const char* keyName(tb::KeyCode key) {
    switch (key) {
        case tb::KeyCode::Return:
            return "return";
        case tb::KeyCode::Enter:
            return "enter";
        case tb::KeyCode::Escape:
            return "escape";
        case tb::KeyCode::Other:
            break;
    }
    return "other";
}

}  // namespace support
