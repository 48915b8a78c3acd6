// Writes the manual pages: the toy's, section 6, whose description is the
// help screen as the program prints it (the text comes from show_help
// itself, run on the headless machine), and vorta-check's, section 1, from
// the text its --help prints; so neither page can drift from its program.
// Their copyright line is LICENSE's.
//
// Usage: vorta_manual_page <vorta.6> <vorta-check.1>
#include <cstdio>
#include <string>

#include "check/check_report.h"
#include "control/control.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform_face.h"

namespace {

// A help line as roff text: backslashes escaped, and a leading dot or
// apostrophe kept from being read as a request.
std::string roff_line(const std::string& line) {
    std::string out;
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) out += "\\&";
    for (char c : line) {
        if (c == '\\') {
            out += "\\e";
        } else {
            out += c;
        }
    }
    return out;
}

// Where the output stood when the help screen paused for its key.
std::size_t output_at_pause = std::string::npos;

int16_t read_key_at_pause() {
    output_at_pause = headless_output().size();
    return ' ';
}

// The help screen without its "press a key" prompt, which means nothing on a
// printed page: the prompt is the last line written before the pause.
std::string help_screen_text() {
    headless_reset();
    PlatformFace face = *headless_platform_face();
    face.read_key = read_key_at_pause;
    install_platform_face(&face);
    show_help();
    std::string help = headless_output();
    if (output_at_pause == std::string::npos || output_at_pause == 0) return help;

    std::size_t prompt_end = help.find_last_not_of('\n', output_at_pause - 1);
    if (prompt_end == std::string::npos) return help;
    std::size_t prompt_start = help.rfind('\n', prompt_end);
    prompt_start = prompt_start == std::string::npos ? 0 : prompt_start + 1;
    help.erase(prompt_start, prompt_end + 2 - prompt_start);  // the line and its line break
    return help;
}

// A page's title line, NAME and SYNOPSIS, up to its DESCRIPTION's heading.
std::string page_head(const std::string& title, const std::string& name,
                      const std::string& synopsis) {
    return ".TH " + title + "\n.SH NAME\n" + name + "\n.SH SYNOPSIS\n" + synopsis +
           ".SH DESCRIPTION\n";
}

// The pages' last sections: where to look further, and the copyright.
std::string see_also_and_copyright(const char* see_also) {
    std::string page;
    page += ".SH SEE ALSO\n";
    page += see_also;
    page += ".SH COPYRIGHT\n";
    page += roff_line(VORTA_COPYRIGHT) + ".\n";
    page += ".PP\n";
    page +=
        "VORTA is free software under the MIT licence: anyone may use, copy, change\n"
        "and pass it on, with or without charge, as long as the copyright line\n"
        "above and the licence go with every copy. It comes as it is, without\n"
        "warranty of any kind. The licence in full is the file\n"
        ".I copyright\n"
        "among VORTA's documents (share/doc/vorta where it is installed).\n";
    return page;
}

std::string toy_manual_page(const std::string& help) {
    std::string summary = VORTA_SUMMARY;
    if (!summary.empty() && summary[0] >= 'A' && summary[0] <= 'Z') summary[0] += 'a' - 'A';

    std::string page =
        page_head("VORTA 6 \"\" \"VORTA " VORTA_VERSION "\" \"Games\"",
                  "vorta \\- " + roff_line(summary), ".B vorta\n.br\n.B vorta\n.I anything\n");
    page += ".nf\n";
    std::size_t start = 0;
    bool previous_empty = true;
    while (start < help.size()) {
        std::size_t end = help.find('\n', start);
        if (end == std::string::npos) end = help.size();
        const std::string line = help.substr(start, end - start);
        start = end + 1;
        if (line.empty() && (previous_empty || start >= help.size()))
            continue;  // one gap is enough
        previous_empty = line.empty();
        page += roff_line(line) + "\n";
    }
    page += ".fi\n";
    page += see_also_and_copyright(".BR vorta\\-check (1)\n");
    return page;
}

// vorta-check's page: its description and exit statuses as --help gives them.
std::string check_manual_page() {
    std::string page =
        page_head("VORTA\\-CHECK 1 \"\" \"VORTA " VORTA_VERSION "\" \"User Commands\"",
                  "vorta\\-check \\- " + roff_line(CHECK_SUMMARY),
                  ".B vorta\\-check\n.br\n.B vorta\\-check \\-\\-help\n");
    bool first = true;
    for (const char* paragraph : CHECK_DESCRIPTION) {
        if (!first) page += ".PP\n";
        first = false;
        page += roff_line(paragraph) + "\n";
    }
    page += ".SH EXIT STATUS\n";
    for (const ExitStatusMeaning& exit : CHECK_EXIT_STATUSES) {
        page += ".TP\n.B " + std::to_string(exit.status) + "\n" + roff_line(exit.meaning) + "\n";
    }
    page += see_also_and_copyright(".BR vorta (6)\n");
    return page;
}

bool write_page(const char* path, const std::string& page) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argument_count, char** arguments) {
    if (argument_count != 3) {
        std::fprintf(stderr, "usage: %s <vorta.6> <vorta-check.1>\n", arguments[0]);
        return 2;
    }
    const bool written = write_page(arguments[1], toy_manual_page(help_screen_text())) &&
                         write_page(arguments[2], check_manual_page());
    return written ? 0 : 1;
}
