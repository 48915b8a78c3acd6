#!/usr/bin/env bash
# Packs the build as a .deb, has Debian's checker look at it, unpacks it into
# a scratch root and checks that a desktop and a software centre would find
# everything there: the program, its menu entry, its AppStream metadata, its
# icons, its manual pages, its licence and changelog, and vorta-check beside
# it. Then runs the installed program as a menu starts it:
# no terminal and standard input at end of file, once with an argument (the
# help screen only) and once for a play run ended by three question marks.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

not_grep() { ! grep -q "$@"; }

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
# Not games: that section's programs go to /usr/games, off root's PATH.
e2e_check "section education" [ "$(field Section)" = education ]
e2e_check "maintainer is a name and an address" \
  grep -Eqx '[^<>]+ <[^<>@ ]+@[^<> ]+>' <<<"$(field Maintainer)"
depends=$(field Depends)
echo "Depends: $depends"
names_no_build_tools() { ! grep -Eq -- '-dev\b|cmake|g\+\+|ninja' <<<"$1"; }
e2e_check "no build-time packages in Depends" names_no_build_tools "$depends"

# Errors and warnings of Debian's checker fail the test; its informational
# and pedantic tags are shown.
if command -v lintian >/dev/null; then
  lintian --pedantic --info --display-experimental "$deb" >"$E2E_TMP/lintian.log" 2>&1
  grep -v 'running with root privileges' "$E2E_TMP/lintian.log"
  e2e_check "lintian finds no error or warning" \
    not_grep -E '^[EW]: ' "$E2E_TMP/lintian.log"
else
  echo "lintian not found: the package is not checked by it"
fi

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

# ---- Licence and changelog ----
# One rights holder everywhere: LICENSE's, in the copyright file, the help
# screen (below) and the manual page.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
holder=$(sed -n 's/^Copyright (c) [0-9]* //p' "$source_dir/LICENSE")
echo "rights holder: $holder"
e2e_check "LICENSE names the rights holder" [ -n "$holder" ]
copyright="$root/usr/share/doc/vorta/copyright"
e2e_check "copyright file in the machine-readable format" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
e2e_check "copyright file names LICENSE's rights holder" \
  grep -Eqx "Copyright: [0-9]+ $holder" "$copyright"
changelog="$root/usr/share/doc/vorta/changelog.gz"
e2e_check "changelog's last entry is the package's version" \
  grep -q "^vorta ($(field Version))" < <(gzip -dc "$changelog")

# ---- Menu entry ----
entry="$root/usr/share/applications/vorta.desktop"
if [ -f "$entry" ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" >"$E2E_TMP/validate.log" 2>&1
    validated=$?
    cat "$E2E_TMP/validate.log"
    validated_clean() { [ "$1" -eq 0 ] && [ ! -s "$2" ]; }
    e2e_check "desktop-file-validate finds nothing, not even a hint" \
      validated_clean "$validated" "$E2E_TMP/validate.log"
  else
    echo "desktop-file-validate not found: only the keys are checked"
  fi
  for line in Type=Application Name=VORTA Exec=vorta Terminal=false Icon=vorta; do
    e2e_check "desktop entry has $line" grep -qx "$line" "$entry"
  done
  e2e_check "desktop entry under Game and KidsGame" \
    grep -Eq '^Categories=(.*;)?Game;(.*;)?KidsGame;' "$entry"
  e2e_check "desktop entry has a Comment" grep -Eq '^Comment=.+' "$entry"
else
  e2e_fail "usr/share/applications/vorta.desktop is in the package"
fi

# ---- AppStream metadata ----
metainfo="$root/usr/share/metainfo/vorta.metainfo.xml"
if [ ! -f "$metainfo" ]; then
  e2e_fail "usr/share/metainfo/vorta.metainfo.xml is in the package"
elif command -v appstreamcli >/dev/null; then
  # The tree, so that the desktop entry it launches and the icon are looked
  # at too. The one warning allowed: the component id is not a reversed
  # domain name, as the project has no web address of its own.
  appstreamcli validate-tree --no-net "$root" >"$E2E_TMP/appstream.log" 2>&1
  cat "$E2E_TMP/appstream.log"
  e2e_check "appstreamcli finds no error and no warning but the id's" \
    not_grep -Ev '^ *([IP]: |W: vorta:[0-9]+: cid-desktopapp-is-not-rdns )' \
    < <(grep -E '^ *[EWIP]: ' "$E2E_TMP/appstream.log")
  e2e_check "appstreamcli read the metadata" grep -q 'vorta.metainfo.xml' "$E2E_TMP/appstream.log"
else
  echo "appstreamcli not found: the metadata is not validated"
fi
if [ -f "$metainfo" ]; then
  for line in '<id>vorta</id>' '<launchable type="desktop-id">vorta.desktop</launchable>' \
    '<project_license>MIT</project_license>' '<metadata_license>CC0-1.0</metadata_license>' \
    "<developer_name>$holder</developer_name>" '<binary>vorta</binary>'; do
    e2e_check "metadata has $line" grep -qF -- "$line" "$metainfo"
  done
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
e2e_check "the notice names LICENSE's rights holder" grep -qF "copyright (C) $holder." "$help"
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

# ---- vorta-check: its help, and without a desktop exit status 2 ----
check="$root/usr/bin/vorta-check"
if [ -x "$check" ]; then
    "$check" --help </dev/null >"$E2E_TMP/check-help.txt" 2>&1
    e2e_check "vorta-check --help exits 0" [ $? -eq 0 ]
    e2e_check "vorta-check --help shows its usage" grep -qx 'Usage: vorta-check' "$E2E_TMP/check-help.txt"
    env -u DISPLAY -u WAYLAND_DISPLAY "$check" </dev/null >"$E2E_TMP/check.txt" 2>"$E2E_TMP/check.err"
    e2e_check "vorta-check without a desktop: exit status 2" [ $? -eq 2 ]
    e2e_check "vorta-check without a desktop: nothing on standard error" [ ! -s "$E2E_TMP/check.err" ]
    e2e_check "vorta-check without a desktop: the machine's own keys all the same" \
        grep -q "Alt+SysRq, the kernel's own keys" "$E2E_TMP/check.txt"
else
    e2e_fail "usr/bin/vorta-check is in the package"
fi

# ---- Manual page: readable, and the same text as the help screen ----
page="$root/usr/share/man/man6/vorta.6.gz"
if [ ! -f "$page" ]; then
  e2e_fail "usr/share/man/man6/vorta.6.gz is in the package"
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
  e2e_check "manual page's COPYRIGHT names LICENSE's rights holder" \
    grep -qF "Copyright (c) $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")." \
    "$E2E_TMP/page.lines"
fi

# ---- vorta-check's manual page: readable, and the text of its --help ----
page="$root/usr/share/man/man1/vorta-check.1.gz"
if [ ! -f "$page" ]; then
  e2e_fail "usr/share/man/man1/vorta-check.1.gz is in the package"
elif command -v man >/dev/null && [ -s "$E2E_TMP/check-help.txt" ]; then
  # Not hyphenated, so that its words are --help's.
  LC_ALL=C MANWIDTH=100 MANROFFOPT=-rHY=0 man -l "$page" >"$E2E_TMP/check-page.txt" \
    2>"$E2E_TMP/check-man.err"
  rendered=$?
  cat "$E2E_TMP/check-man.err" >&2
  e2e_check "man -l reads vorta-check's manual page without complaint" \
    read_without_complaint "$rendered" "$E2E_TMP/check-man.err"
  for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO" COPYRIGHT; do
    e2e_check "vorta-check's manual page has $heading" grep -qx "$heading" "$E2E_TMP/check-page.txt"
  done
  # Every paragraph of --help, word for word.
  flat() { tr -s ' \n' '  ' <"$1"; }
  page_words=$(flat "$E2E_TMP/check-page.txt")
  missing=0
  while IFS= read -r paragraph; do
    case $paragraph in "" | Usage* | "Exit status"*) continue ;; esac
    grep -qF -- "$paragraph" <<<"$page_words" || { echo "not on the page: $paragraph" >&2; missing=1; }
  done < <(awk 'BEGIN { RS = ""; ORS = "\n" } { gsub(/[ \n]+/, " "); print }' \
    "$E2E_TMP/check-help.txt" | sed -E 's/^ ?[0-9]  //')
  e2e_check "vorta-check's manual page holds its --help" [ "$missing" -eq 0 ]
fi

e2e_finish
