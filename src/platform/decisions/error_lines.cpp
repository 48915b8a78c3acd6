#include "platform/decisions/error_lines.h"

#include <cstring>
#include <string_view>

namespace {
// The toy's part of the held line, with the line's end, into `passed`.
std::size_t pass_toy_part(ErrorLines& lines, char* passed) {
    const std::string_view line(lines.held, lines.held_bytes);
    const std::size_t start = line.find(TOY_LINE_START);
    lines.held_bytes = 0;
    if (start == std::string_view::npos) return 0;
    const std::size_t length = line.size() - start;
    std::memcpy(passed, line.data() + start, length);
    passed[length] = '\n';
    return length + 1;
}
}  // namespace

void error_lines_reset(ErrorLines& lines) {
    lines.held_bytes = 0;
}

std::size_t error_lines_take(ErrorLines& lines, const char* bytes, std::size_t count,
                             char* passed) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            written += pass_toy_part(lines, passed + written);
        } else if (lines.held_bytes < LONGEST_ERROR_LINE_BYTES) {
            lines.held[lines.held_bytes++] = bytes[i];
        }
        // The rest of an overlong line is dropped; its end still ends it.
    }
    return written;
}

std::size_t error_lines_finish(ErrorLines& lines, char* passed) {
    return pass_toy_part(lines, passed);
}
