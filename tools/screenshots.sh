#!/usr/bin/env bash
# tools/screenshots.sh OUTPUT_FOLDER
# Starts the built program under a virtual X display on a c.mdb holding a few Chinese notes
# and saves what a user sees: the main window, the search window, the editor, the progress
# window of a search held up by another program, the close question and the error box for a
# missing c.mdb. Build first (scripts/run.sh or scripts/test.sh).
set -euo pipefail

out="${1:?usage: tools/screenshots.sh OUTPUT_FOLDER}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
NOTES_PACKAGES+=(imagemagick xdotool x11-utils openbox)
notes_install_packages

bin="$NOTES_BUILD/bin"
[ -x "$bin/Project1" ] || { echo "build the program first: bash scripts/run.sh" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
export DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox &  # a window manager: frames, stay-on-top, and Alt+F4 asking a window to close
sleep 1

wait_for_window() {  # NAME: waits until a window of that title is mapped
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "no window named $1 appeared" >&2
    return 1
}

press_in() {  # TITLE KEY...: activates the window with that title and types the keys
    local window
    window="$(xdotool search --onlyvisible --name "$1" | head -n 1)"
    shift
    xdotool windowactivate --sync "$window" key --clearmodifiers "$@"
}

shoot() {  # TITLE FILE: the window with that title
    sleep 0.5  # let the window finish painting
    import -window "$(xdotool search --onlyvisible --name "$1" | head -n 1)" "$out/$2"
    echo "saved $out/$2"
}

# The main window, on a few notes, and the question before the program ends.
mkdir "$work/notes"
cp "$bin/Project1" "$work/notes/"
"$bin/newdb" "$work/notes/c.mdb"
sqlite3 "$work/notes/c.mdb" <<'SQL'
INSERT INTO c VALUES ('购物清单', '牛奶' || char(13, 10) || '鸡蛋' || char(13, 10) || '面包');
INSERT INTO c VALUES ('会议记录', '周一上午十点, 三楼会议室。' || char(13, 10) || '讨论新版本的发布计划。');
INSERT INTO c VALUES ('读书笔记', '《红楼梦》第一回: 甄士隐梦幻识通灵, 贾雨村风尘怀闺秀。');
INSERT INTO c VALUES ('Phone numbers', 'Zhang San 138 0000 0000');
SQL
"$work/notes/Project1" &
program=$!
wait_for_window "Ruxel"
shoot "Ruxel" main-window.png
# The letters alone press the toolbar buttons while the grid has the focus.
press_in "Ruxel" f
wait_for_window "查找"
shoot "查找" search-window.png
press_in "查找" alt+F4
press_in "Ruxel" e
wait_for_window "welcome"
shoot "welcome" editor.png
press_in "welcome" alt+c
wait_for_window "Ruxel"
# The progress window: a search held up for a while by another program's lock; the search then
# says what it found.
{ echo "BEGIN EXCLUSIVE;"; sleep 3; echo "ROLLBACK;"; } | sqlite3 "$work/notes/c.mdb" &
locker=$!
sleep 0.5
press_in "Ruxel" f
wait_for_window "查找"
press_in "查找" Tab x alt+f
wait_for_window "Tarvesh"
shoot "Tarvesh" progress-window.png
wait "$locker" || true
sleep 1
# The search's message, after its failure's when the lock outlasted its wait: each answered.
shoot "Tarvesh" search-message.png
for _ in 1 2; do
    xdotool search --onlyvisible --name "Tarvesh" >/dev/null 2>&1 || break
    press_in "Tarvesh" Return
    sleep 0.5
done
press_in "查找" alt+F4
press_in "Ruxel" alt+F4
wait_for_window "Information"
shoot "Information" close-question.png
kill "$program"; wait "$program" 2>/dev/null || true

# The error box for a missing c.mdb.
mkdir "$work/missing"
cp "$bin/Project1" "$work/missing/"
"$work/missing/Project1" &
program=$!
wait_for_window "Tarvesh"
shoot "Tarvesh" error-box.png
kill "$program"; wait "$program" 2>/dev/null || true
