# Sourced by the window checks that walk the window by the keyboard alone (after window_check.sh):
# which node holds the keyboard as the accessibility bus tells it, whether the window's picture
# draws the ring along it, and a walk by one key round a set of stops, each of them checked.
# The node holding the keyboard: role, name and extents, tab-separated; empty when none does, and
# "several" when more than one do.
holder() {
  local lines
  lines=$("$reader" focused "$pid" 10 | cut -f1-3)
  [[ $(grep -c . <<<"$lines") -gt 1 ]] && { echo several; return; }
  echo "$lines"
}
# The holder once it is another than $1 (and not empty); what holds the keyboard after 10 s otherwise.
holder_after() {  # line it leaves, seconds (10 unless given)
  local got deadline=$((SECONDS + ${2:-10}))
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
# How far out a holder's ring may run: a text field's runs round its well, whose edge stands up to
# 14 pixels off the text's.
reach() { [[ "$1" == text$'\t'* ]] && echo 16 || echo 8; }  # holder line
ring_at() { python3 "$here/ring_at.py" "$home/shot.ppm" "$1" "$border" "${2:-8}"; }  # "ring|none COUNT LENGTH"
# "yes" when two extents stand more than 12 pixels apart (or the given gap): the band around one
# then holds nothing of the other's ring.
apart() {  # extents, extents, gap
  awk -v a="$1" -v b="$2" -v m="${3:-12}" 'BEGIN {
    split(a, p, ","); split(b, q, ",")
    far = p[1] > q[1] + q[3] + m || q[1] > p[1] + p[3] + m || p[2] > q[2] + q[4] + m || q[2] > p[2] + p[4] + m
    print far ? "yes" : "no"
  }'
}
# Polls until the ring is drawn along the holder's extents and gone from the stop before (a frame
# may come after the bus tells the move); prints "drawn", or what the last picture showed. The
# bluish count along the holder with its ring is kept in $home/drawn: a filled button (Make space)
# is bluish along its edge with or without a ring, and its ring has gone once the count along it
# fell by a third of the band's length from what it was with the ring.
ring_follows() {  # extents now, extents before (or empty), how far out each ring may run, count before
  local now count length before before_count before_length deadline=$((SECONDS + 10))
  while :; do
    picture
    read -r now count length <<<"$(ring_at "$1" "${3:-8}")"
    before=none
    if [[ -n "$2" && "$(apart "$1" "$2" $((${4:-8} + 4)))" == yes ]]; then
      read -r before before_count before_length <<<"$(ring_at "$2" "${4:-8}")"
      [[ "$before" == ring && -n "${5:-}" && $((before_count * 3)) -le $((${5} * 3 - before_length)) ]] && before=none
    fi
    [[ "$now" == ring && "$before" == none ]] && { echo "$count" >"$home/drawn"; echo drawn; return; }
    [[ $SECONDS -ge $deadline ]] && { echo "$now here, $before before"; return; }
    sleep 0.25
  done
}

# Presses the key until the holder comes back to where the walk began, at most $2 times; each stop
# is checked and its "role<TAB>name" kept in $home/walk.
walk() {  # key, most stops
  local start at next extents before="" before_reach=8 before_count="" stops=0
  start=$(holder)
  at=$start
  : >"$home/walk"
  while [[ $stops -lt $2 ]]; do
    xdotool key "$1"
    next=$(holder_after "$at")
    # A mail's page (the web view, a document to the bus, named as its control that holds the
    # keyboard) goes round its own links before Tab leaves it and draws their focus itself, so
    # the walk presses on until the keyboard is out.
    for _ in $(seq 1 60); do
      [[ "$at" == "document text"$'\t'* && ( "$next" == "$at" || -z "$next" ) ]] || break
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
    rm -f "$home/drawn"
    [[ "$next" != "document text"$'\t'* ]] &&
      expect "the ring at ${next%$'\t'*}" drawn \
        "$(ring_follows "$extents" "$before" "$(reach "$next")" "$before_reach" "$before_count")"
    before=$extents
    before_reach=$(reach "$next")
    before_count=$(cat "$home/drawn" 2>/dev/null)
    printf '%s\n' "${next%$'\t'*}" >>"$home/walk"
    at=$next
    [[ "$next" == "$start" ]] && return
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
  got=$(holder)
  [[ "$got" == "$2"* ]] && echo reached || echo "not reached (${got%$'\t'*})"
}
# Tab round from the holder and back to it, then Shift+Tab round the same stops the other way;
# the stops Tab met stay in $home/round, in their order.
walk_round() {  # most stops, what is walked
  walk Tab "$1"
  cp "$home/walk" "$home/round"
  tac "$home/walk" | tail -n +2 >"$home/forward"
  walk shift+Tab "$1"
  expect "Shift+Tab goes back by the same stops in $2" "$(cat "$home/forward")" "$(head -n -1 "$home/walk")"
}
