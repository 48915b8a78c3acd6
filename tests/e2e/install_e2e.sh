#!/usr/bin/env bash
# Packs the build as a .deb, unpacks it into a scratch root and checks that a
# desktop would find everything there: the program, its menu entry, its icons
# and its manual page. Then runs the installed program as a menu starts it:
# no terminal and standard input at end of file, once with an argument (the
# help screen only) and once for a play run ended by three question marks.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# ---- The package ----
if ! cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$E2E_TMP/pack" \
  >"$E2E_TMP/cpack.log" 2>&1; then
  cat "$E2E_TMP/cpack.log" >&2
  e2e_fail "cpack makes the .deb"
  e2e_finish
fi
debs=("$E2E_TMP"/pack/vorta_*.deb)
if [ ! -f "${debs[0]}" ]; then
  e2e_fail "cpack leaves a vorta_*.deb"
  e2e_finish
fi
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
e2e_check "package name vorta" [ "$(field Package)" = vorta ]
e2e_check "section games" [ "$(field Section)" = games ]
e2e_check "maintainer the VORTA team" [ "$(field Maintainer)" = "The VORTA team" ]
depends=$(field Depends)
echo "Depends: $depends"
names_no_build_tools() { ! grep -Eq -- '-dev\b|cmake|g\+\+|ninja' <<<"$1"; }
e2e_check "no build-time packages in Depends" names_no_build_tools "$depends"

root="$E2E_TMP/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/vorta"
if [ ! -x "$program" ]; then
  e2e_fail "usr/bin/vorta is in the package"
  e2e_finish
fi
# The SDL runtime library package comes along whenever the program links SDL.
if readelf -d "$program" | grep -q 'NEEDED.*libSDL2'; then
  e2e_check "libsdl2-2.0-0 in Depends" grep -Eq '(^|, )libsdl2-2\.0-0( |,|$)' <<<"$depends"
fi
build_files=$(find "$root" -path '*/include/*' -o -name '*.a' -o -name '*.cmake')
e2e_check "no headers, archives or CMake files in the package" [ -z "$build_files" ]

# ---- Menu entry ----
entry="$root/usr/share/applications/vorta.desktop"
if [ -f "$entry" ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" >"$E2E_TMP/validate.log" 2>&1
    validated=$?
    cat "$E2E_TMP/validate.log"
    # Hints are advice; errors and warnings are not.
    validated_clean() { [ "$1" -eq 0 ] && ! grep -Eq "error:|warning:" "$2"; }
    e2e_check "desktop-file-validate finds no error or warning" \
      validated_clean "$validated" "$E2E_TMP/validate.log"
  else
    echo "desktop-file-validate not found: only the keys are checked"
  fi
  for line in Type=Application Name=VORTA Exec=vorta Terminal=false Icon=vorta; do
    e2e_check "desktop entry has $line" grep -qx "$line" "$entry"
  done
  e2e_check "desktop entry under Education and KidsGame" \
    grep -Eq '^Categories=(.*;)?Education;(.*;)?KidsGame;' "$entry"
  e2e_check "desktop entry has a Comment" grep -Eq '^Comment=.+' "$entry"
else
  e2e_fail "usr/share/applications/vorta.desktop is in the package"
fi

# ---- Icons ----
png_of_size() {  # the PNG signature, then an IHDR chunk with the width and height
  local header
  header=$(od -An -tx1 -N24 "$1" | tr -d ' \n')
  [ "${header:0:32}" = 89504e470d0a1a0a0000000d49484452 ] &&
    [ "${header:32:16}" = "$(printf '%08x%08x' "$2" "$2")" ]
}
decodes_whole() { identify -regard-warnings -format "%[opaque]" "$1" >/dev/null; }
for size in 16 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/vorta.png"
  e2e_check "icon ${size}x${size} is a PNG of that size" png_of_size "$icon" "$size"
  # Decoded in full where a decoder is at hand: a bad checksum or a broken
  # deflate stream shows here, not in somebody's menu.
  if [ -f "$icon" ] && command -v identify >/dev/null; then
    e2e_check "icon ${size}x${size} decodes" decodes_whole "$icon"
  fi
done
svg="$root/usr/share/icons/hicolor/scalable/apps/vorta.svg"
e2e_check "scalable icon is an SVG" grep -q '<svg' "$svg"
if [ -f "$svg" ] && command -v python3 >/dev/null; then
  e2e_check "scalable icon is well-formed XML" \
    python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$svg"
fi

# ---- The help screen only, started as a menu would: no terminal, stdin at end of file ----
# setsid takes the controlling terminal away; the timeout turns a hang at the
# pause into a failure instead of a stuck test.
help="$E2E_TMP/help.txt"
env -u DISPLAY setsid -w timeout 10 "$program" x </dev/null >"$help" 2>"$help.err"
status=$?
e2e_check "help-only run does not hang at the pause" [ "$status" -ne 124 ]
e2e_check "help-only run ends with exit code 1" [ "$status" -eq 1 ]
e2e_check "help-only run shows the instructions" grep -q 'Type three question marks' "$help"
# What follows the pause must not be lost when no key can ever come.
e2e_check "help-only run shows the notice after the pause" grep -q 'VORTA.EXE version' "$help"
[ -s "$help.err" ] && { echo "its standard error:"; cat "$help.err"; }

# ---- A play run as the menu starts it: no argument, no terminal, stdin at end of file ----
e2e_start_x
play="$E2E_TMP/play.txt"
e2e_spawn "$play" setsid "$program" </dev/null
if wid=$(e2e_wait_window); then
  e2e_wait_for 5 e2e_window_is_focused "$wid"
  e2e_type '???'
  e2e_wait_exit "$E2E_PID" 10
  status=$?
  e2e_check "play run ends after ? ? ?, the pause going on at once" [ "$status" -ne 124 ]
  e2e_check "play run ends with exit code 0" [ "$status" -eq 0 ]
  [ "$status" -eq 0 ] || { echo "exit code $status, standard error:"; cat "$play.err"; }
  e2e_check "play run shows the whole help screen" grep -q 'VORTA.EXE version' "$play"
else
  e2e_fail "the installed program shows its window"
  cat "$play" "$play.err" >&2
fi

# ---- Manual page: readable, and the same text as the help screen ----
page="$root/usr/share/man/man6/vorta.6"
if [ ! -f "$page" ]; then
  e2e_fail "usr/share/man/man6/vorta.6 is in the package"
elif ! command -v man >/dev/null; then
  echo "man not found: the manual page is not rendered"
else
  LC_ALL=C MANWIDTH=100 man -l "$page" >"$E2E_TMP/page.txt" 2>"$E2E_TMP/man.err"
  rendered=$?
  cat "$E2E_TMP/man.err" >&2
  # man reports troubles of the page itself (bad requests, lines it cannot set) on stderr.
  read_without_complaint() { [ "$1" -eq 0 ] && [ ! -s "$2" ]; }
  e2e_check "man -l reads the manual page without complaint" \
    read_without_complaint "$rendered" "$E2E_TMP/man.err"
  for heading in NAME SYNOPSIS DESCRIPTION; do
    e2e_check "manual page has $heading" grep -q "^$heading" "$E2E_TMP/page.txt"
  done
  # Every line of the help screen but the prompt for a key stands on the page.
  squeeze() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]\+/ /g' -e '/^$/d' "$1"; }
  squeeze "$E2E_TMP/page.txt" >"$E2E_TMP/page.lines"
  missing=0
  while IFS= read -r line; do
    grep -qxF -- "$line" "$E2E_TMP/page.lines" || { echo "not on the page: $line" >&2; missing=1; }
  done < <(squeeze "$help" | grep -v '^Press any key')
  [ -s "$help" ] || missing=1
  e2e_check "manual page holds the help screen" [ "$missing" -eq 0 ]
fi

e2e_finish
