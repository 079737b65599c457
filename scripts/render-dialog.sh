#!/usr/bin/env bash
# Renders the settings dialog under Wine in a virtual X display and saves the window as
# docs/settings-dialog.png (the options at their defaults).
# JOBS=N limits the build's parallel work (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

if [ "${1:-}" != "--inside-display" ]; then
    bash scripts/setup.sh render
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 -j"$jobs" --target show_dialog >/dev/null
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside-display
fi

export LSP_WINE_DISPLAY=1  # wine-run.sh uses this display instead of starting its own
work=$(mktemp -d)
trap 'touch "$work/stop"; wait || true; rm -rf "$work"' EXIT

# A prefix of its own, with the fonts the dialog is drawn with as on Windows. Debian's
# Wine neither reads the fonts of fonts-wine from /usr/share/wine/fonts nor copies them
# into a new prefix: without them the caption's close button is drawn as the letter "r"
# (its Marlett code) and the dialog font "MS Sans Serif" comes out as whatever sans
# serif fontconfig offers. Wine's own fonts go into C:\windows\Fonts: Marlett for the
# frame's buttons, Tahoma for the caption, and its MS Sans Serif (the bitmap font of
# Windows' dialogs, same metrics), which Wine loads only when it is registered.
export LSP_WINEPREFIX=$PWD/build/render-dialog/wineprefix
mkdir -p "$(dirname "$LSP_WINEPREFIX")"
build/win32/wine-run.sh reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
    /v 'MS Sans Serif 8,10,12,14,18,24' /d sserife.fon /f >/dev/null
fonts=$LSP_WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
cp /usr/share/wine/fonts/{marlett.ttf,tahoma.ttf,tahomabd.ttf,sserife.fon} "$fonts/"

# Wine sees the Unix root as drive Z:.
build/win32/wine-run.sh build/win32/bin/show_dialog.exe "Z:$work/stop" "Z:$work" >"$work/out" &
for _ in $(seq 600); do
    grep -q shown "$work/out" 2>/dev/null && break
    kill -0 $! 2>/dev/null || { echo "render-dialog: show_dialog ended early" >&2; exit 1; }
    sleep 0.1
done
grep -q shown "$work/out" || { echo "render-dialog: the dialog did not appear" >&2; exit 1; }

# Without a window manager Wine draws the whole window, frame included, at these
# screen coordinates.
read -r _ x y width height < <(grep shown "$work/out")
mkdir -p docs
import -window root -crop "${width}x${height}+${x}+${y}" +repage docs/settings-dialog.png
echo "docs/settings-dialog.png"
