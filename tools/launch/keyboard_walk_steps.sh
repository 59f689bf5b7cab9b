# Sourced by the keyboard walks (after window_check.sh, once the window shows): who holds the
# keyboard as the accessibility bus tells it, whether the window's picture draws the ring along it,
# and walks with a key round the controls.
#   holder                   the node holding the keyboard ("role<TAB>name<TAB>extents"), empty
#                            when none does, "several" when more than one do
#   holder_after LINE        the holder once it is another than LINE (up to 10 s)
#   ring_follows NOW BEFORE [HOLDER]  "drawn" once the ring runs along NOW (the holder's, read
#                            again) and not along BEFORE
#   walk KEY MOST [order]    KEY until the keyboard is back where it began, each stop checked
#                            (with "order", only its place in the round) and kept in $home/walk; visited PREFIX tells whether a stop began so
#   until_holder KEY PREFIX MOST  KEY until the holder begins with PREFIX: "reached" or "not reached"
# The node holding the keyboard: role, name and extents, tab-separated; empty when none does, and
# "several" when more than one do.
holder() {
  local lines
  lines=$("$reader" focused "$pid" 10 | cut -f1-3)
  [[ $(grep -c . <<<"$lines") -gt 1 ]] && { echo several; return; }
  echo "$lines"
}
# The holder once it is another than $1 (and not empty); what holds the keyboard after 10 s otherwise.
holder_after() {  # line it leaves
  local got deadline=$((SECONDS + 10))
  while :; do
    got=$(holder)
    [[ -n "$got" && "$got" != "$1" || $SECONDS -ge $deadline ]] && break
    sleep 0.1
  done
  echo "$got"
}
# The window's picture, and whether a ring runs along the extents there: "ring" or "none".
border=""
picture() {
  if [[ -z "$border" ]]; then
    local content
    content=$(tree | awk -F'\t' '$2 == "frame" && $3 == "Velmo" { print $5; exit }' | cut -d, -f3)
    border=$(( ($(xwininfo -id "$window" | awk '/Width:/{print $2}') - content) / 2 ))
  fi
  import -window "$window" -depth 8 "ppm:$home/shot.ppm"
}
# What ring_at.py reads of a picture along the extents: "verdict count length".
ring_count() { python3 "$here/ring_at.py" "$1" "$2" "$border"; }
# The picture before a key: what was blue there already (a switch that is on draws the accent in
# its band) is not taken for a ring the key left behind.
picture_before() { picture; cp "$home/shot.ppm" "$home/before.ppm"; }
# "ring" when the ring is drawn along the extents now.
ring_came() { ring_count "$home/shot.ppm" "$1" | cut -d' ' -f1; }
# "ring" while a ring stays along the extents of the stop left: blue enough there and not paler
# by a ring's share than before the key.
ring_stayed() {
  local now then
  read -r -a now <<<"$(ring_count "$home/shot.ppm" "$1")"
  [[ "${now[0]}" == ring ]] || { echo none; return; }
  [[ -f "$home/before.ppm" ]] || { echo ring; return; }
  read -r -a then <<<"$(ring_count "$home/before.ppm" "$1")"
  [[ $(( (then[1] - now[1]) * 3 )) -ge ${now[2]} ]] && echo none || echo ring
}
# "yes" when two extents stand more than 12 pixels apart: the band around one then holds nothing
# of the other's ring.
apart() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    split(a, p, ","); split(b, q, ",")
    far = p[1] > q[1] + q[3] + 12 || q[1] > p[1] + p[3] + 12 || p[2] > q[2] + q[4] + 12 || q[2] > p[2] + p[4] + 12
    print far ? "yes" : "no"
  }'
}
# Polls until the ring is drawn along the holder's extents and gone from the stop before (a frame
# may come after the bus tells the move); prints "drawn", or what the last picture showed. Given
# the holder's "role<TAB>name", its extents are read again at each poll while it holds the
# keyboard: a scroller that brings the stop into view moves it after the bus told the move. The
# extents last read are left in $home/ring_extents; given the stop before's "role<TAB>name" too,
# its extents are read again likewise, as the same scroll moves it. A plain text field (role "text") draws its
# caret, not a ring, unless it stands in a well: there only the stop before must have lost it.
ring_follows() {  # extents now, extents before (or empty), holder's role<TAB>name, the one before's
  local at=$1 was=$2 now before deadline=$((SECONDS + 10)) line
  while :; do
    if [[ -n "${4:-}" ]]; then
      line=$(extents_of "${4%%$'\t'*}" "${4#*$'\t'}")
      [[ -n "$line" ]] && was=$line
    fi
    if [[ -n "${3:-}" ]]; then
      line=$(holder)
      [[ "${line%$'\t'*}" == "$3" ]] && at=${line##*$'\t'}
    fi
    printf '%s\n' "$at" >"$home/ring_extents"
    picture
    now=$(ring_came "$at")
    before=none
    [[ -n "$was" && "$(apart "$at" "$was")" == yes ]] && before=$(ring_stayed "$was")
    [[ ( "$now" == ring || "${3:-}" == text$'\t'* ) && "$before" == none ]] && { echo drawn; return; }
    [[ $SECONDS -ge $deadline ]] && { echo "$now here, $before before"; return; }
    sleep 0.25
  done
}

# Presses the key until the holder comes back to where the walk began, at most $2 times; each stop
# is checked and its "role<TAB>name" kept in $home/walk.
walk() {  # key, most stops, "order" to read only the stops' order (no ring checked)
  local start at next extents before="" left="" stops=0
  start=$(holder)
  at=$start
  : >"$home/walk"
  while [[ $stops -lt $2 ]]; do
    picture_before
    xdotool key "$1"
    next=$(holder_after "$at")
    # A mail's page goes round its own links before Tab leaves it: the page draws their focus and
    # its own process tells the bus about them, so the walk presses on until the keyboard is out.
    for _ in $(seq 1 60); do
      [[ "$at" == *$'\t'WebKitWebView$'\t'* && ( "$next" == "$at" || -z "$next" ) ]] || break
      xdotool key "$1"
      sleep 0.3
      next=$(holder)
    done
    stops=$((stops + 1))
    if [[ -z "$next" || "$next" == several || "$next" == "$at" ]]; then
      expect "$1 moves the keyboard to one node from ${at%$'\t'*}" moved "${next:-nothing}"
      return
    fi
    extents=${next##*$'\t'}
    if [[ "$next" != *$'\t'WebKitWebView$'\t'* && "${3:-}" != order ]]; then
      expect "the ring at ${next%$'\t'*}" drawn "$(ring_follows "$extents" "$before" "${next%$'\t'*}" "$left")"
      extents=$(cat "$home/ring_extents")
    fi
    before=$extents
    left=${next%$'\t'*}
    printf '%s\n' "${next%$'\t'*}" >>"$home/walk"
    # Compared by role and name: the stop a scroller moved is still the same stop.
    at=${next%$'\t'*}$'\t'$extents
    [[ "${next%$'\t'*}" == "${start%$'\t'*}" ]] && return
  done
  expect "$1 comes back to where it began within $2 stops" back "away"
}
visited() { grep -qF -- "$1" "$home/walk" && echo yes || echo no; }  # role<TAB>name prefix

until_holder() {  # key, role<TAB>name prefix, most presses: the key until the holder begins so
  local got
  for _ in $(seq 1 "$3"); do
    got=$(holder)
    [[ "$got" == "$2"* ]] && { echo reached; return; }
    xdotool key "$1"
    holder_after "$got" >/dev/null
  done
  [[ "$(holder)" == "$2"* ]] && echo reached || echo "not reached"
}
