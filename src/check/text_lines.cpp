/*
 * Cuts text into lines and trimmed items, and joins words into a phrase. The string_view results
 * point into the caller's text and must not outlive it; split_list and join_words return strings
 * of their own.
 */
#include "check/text_lines.h"

#include <cctype>

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A final newline adds no empty line: "a\n" gives one line, "a\n\n" gives two.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    const char* const SPACE = " \t\r\n";
    const std::size_t first = text.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

std::vector<std::string> split_list(std::string_view text, char separator) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view item = trim(text.substr(start, end - start));
        // Blank items are dropped: "a, ,b" split at commas gives "a" and "b".
        if (!item.empty()) items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for most negative values, which a plain char may hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool ends_with(std::string_view text, std::string_view end) {
    // The size check comes first, since the unsigned subtraction would otherwise wrap.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string join_words(const std::vector<std::string>& words) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // With three words, i = 1 adds ", " and i = 2 adds " and ".
        if (i > 0) joined += i + 1 == words.size() ? " and " : ", ";
        joined += words[i];
    }
    return joined;
}
