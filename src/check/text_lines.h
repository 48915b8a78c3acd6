#pragma once
#include <string>
#include <string_view>
#include <vector>

// Small helpers for reading the settings files: lines, trimmed words and
// comma-separated lists.

std::vector<std::string_view> split_lines(std::string_view text);
std::string_view trim(std::string_view text);
std::vector<std::string> split_list(std::string_view text, char separator);
// ASCII only, as the settings' names are.
bool same_ignoring_case(std::string_view a, std::string_view b);
bool ends_with(std::string_view text, std::string_view end);
// "a", "a and b", "a, b and c".
std::string join_words(const std::vector<std::string>& words);
