#include "control/control.h"
#include "platform/platform.h"

namespace {
// The first page, up to and including the prompt, takes 23 lines, so all of
// it stays visible on a 25-row text screen while the program waits. No line is
// longer than 76 characters.

constexpr const char* HELP_INSTRUCTIONS =
    "VORTA is a 'game' designed to hold the attention of anyone who is old\n"
    "enough to be able to bang the keyboard with his/her hands. Anytime you\n"
    "press a key, something interesting happens! Nothing could be easier!\n"
    "Instructions: Space      = a random effect\n"
    "              Enter      = clear screen\n"
    "              Each of the other keys have their own effects.\n"
    "              Type three question marks (? ? ?) to exit.\n"
    "\n";

constexpr const char* HELP_BACKGROUND =
    "VORTA is named after the whirl of colour and sound that a small child can\n"
    "set spinning with a single bang of the hand: a vortex that answers at once.\n"
    "It was written for the youngest members of our families, who wanted to use\n"
    "the keyboard just as the grown-ups did, and who kept pressing the keys that\n"
    "close programs, lose work or send half-written letters. Here they may press\n"
    "anything at all: nothing can be lost, and nothing can break.\n"
    "Have fun together!\n"
    "                                                          The VORTA team\n"
    "\n";

constexpr const char* HELP_PRICE =
    "VORTA is free of charge. If you and your child like it, we would be glad\n"
    "to hear so: send us a postcard, perhaps with a drawing on it. The postal\n"
    "address for such cards is published on the VORTA project's home page.\n";

constexpr const char* HELP_PROMPT =
    "\n"
    "Press any key to continue.\n"
    "\n";

// The terms say in plain words what the MIT licence in LICENSE says.
constexpr const char* HELP_NOTICE =
    "\n"
    "VORTA.EXE version 1.0, copyright (C) the VORTA developers.\n"
    "\n"
    "You may use, copy, change and pass on VORTA freely, for any purpose, with\n"
    "or without charge, as long as every copy keeps the copyright line above\n"
    "and these terms. The pictures and sounds that VORTA makes are yours and\n"
    "your child's to keep, show and share as you like, without asking anyone.\n"
    "VORTA comes as it is, without warranty of any kind: you use it at your own\n"
    "risk, and the VORTA developers cannot be held liable for anything it does\n"
    "or fails to do. Please keep an eye on small children at the keyboard.\n";
}  // namespace

void show_help() {
    write_text(HELP_INSTRUCTIONS);
    write_text(HELP_BACKGROUND);
    write_text(HELP_PRICE);
    write_text(HELP_PROMPT);
    flush_text();  // the whole first page is on the screen before the pause

    (void)read_key();  // any key continues

    write_text(HELP_NOTICE);
}
