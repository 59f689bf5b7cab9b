# Sourced by the keyboard walks of content that scrolls under the keyboard (the to-do places and
# Settings), after walk_steps.sh, whose ring check and walk it replaces:
#   ring_follows NOW BEFORE [HOLDER] [LEFT]  "drawn" once the ring runs along NOW (the holder's, read
#                            again as a scroller moves it) and not along BEFORE (the stop LEFT's, read
#                            again likewise)
#   walk KEY MOST [order]    KEY until the keyboard is back where it began, each stop checked
#                            (with "order", only its place in the round) and kept in $home/walk
source "$here/walk_steps.sh"
# What ring_at.py reads of a picture along the extents: "verdict count length".
ring_count() { python3 "$here/ring_at.py" "$1" "$2" "$border"; }
# The picture before a key: what was blue there already (a switch that is on draws the accent in
# its band) is not taken for a ring the key left behind.
picture_before() { picture; cp "$home/shot.ppm" "$home/before.ppm"; }
# "ring" when the ring is drawn along the extents now.
ring_came() { ring_count "$home/shot.ppm" "$1" | cut -d' ' -f1; }
# "ring" while a ring stays along the extents of the stop left: blue enough there and not paler
# by a ring's share than before the key, where the picture before the key showed it (a scroller
# may have moved it since: read at its new place, that picture shows what stood there then).
ring_stayed() {  # extents now, extents in the picture before the key (the same unless given)
  local now then
  read -r -a now <<<"$(ring_count "$home/shot.ppm" "$1")"
  [[ "${now[0]}" == ring ]] || { echo none; return; }
  [[ -f "$home/before.ppm" ]] || { echo ring; return; }
  read -r -a then <<<"$(ring_count "$home/before.ppm" "${2:-$1}")"
  [[ $(( (then[1] - now[1]) * 3 )) -ge ${now[2]} ]] && echo none || echo ring
}
# Polls until the ring is drawn along the holder's extents and gone from the stop before (a frame
# may come after the bus tells the move); prints "drawn", or what the last picture showed. Given
# the holder's "role<TAB>name", its extents are read again at each poll while it holds the
# keyboard: a scroller that brings the stop into view moves it after the bus told the move. The
# extents last read are left in $home/ring_extents; given the stop before's "role<TAB>name" too,
# its extents are read again likewise, as the same scroll moves it. A plain text field (role "text") draws its
# caret, not a ring, unless it stands in a well: there only the stop before must have lost it.
ring_follows() {  # extents now, extents before (or empty), holder's role<TAB>name, the one before's
  local at=$1 was=$2 then=$2 now before deadline=$((SECONDS + 10)) line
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
    [[ -n "$was" && "$(apart "$at" "$was")" == yes ]] && before=$(ring_stayed "$was" "$then")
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
    stops=$((stops + 1))
    if [[ -z "$next" || "$next" == several || "$next" == "$at" ]]; then
      expect "$1 moves the keyboard to one node from ${at%$'\t'*}" moved "${next:-nothing}"
      return
    fi
    extents=${next##*$'\t'}
    if [[ "${3:-}" != order ]]; then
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
