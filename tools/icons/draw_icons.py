#!/usr/bin/env python3
"""Writes the icon and brand artwork of the interface library into ui/resources.

Each icon is drawn once in a 24-unit box from three layers: `base` (the body: stroked when
outlined, filled when filled), `cut` (inner lines: stroked when outlined, cut out of the filled
body) and `over` (lines stroked in both forms). Badged mail icons clear a ring around their badge.
Run it after changing the drawings and commit what it writes; the build only embeds the files.
"""
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "ui" / "resources"
STROKE = 'stroke="black" stroke-width="1.75" stroke-linecap="round" stroke-linejoin="round"'

ENVELOPE = 'M4.5 5h15A2.5 2.5 0 0 1 22 7.5v9a2.5 2.5 0 0 1-2.5 2.5h-15A2.5 2.5 0 0 1 2 16.5v-9A2.5 2.5 0 0 1 4.5 5Z'
FLAP = 'M2.5 7.5 12 13.5l9.5-6'
SMALL_ENVELOPE = 'M4.5 5h11A2.5 2.5 0 0 1 18 7.5v6.5H14a2 2 0 0 0-2 2v1.5H4.5A2.5 2.5 0 0 1 2 15V7.5A2.5 2.5 0 0 1 4.5 5Z'
FILE = 'M6.5 3H14l5 5v11.5a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 5 19.5v-15A1.5 1.5 0 0 1 6.5 3Z'
FOLD = 'M14 3v5h5'


def gear(teeth=8, outer=9, inner=6.8, cx=12, cy=12):
    points = []
    for i in range(teeth * 4):
        angle = math.pi * 2 * i / (teeth * 4)
        radius = outer if i % 4 in (1, 2) else inner
        points.append(f"{cx + radius * math.cos(angle):.2f} {cy + radius * math.sin(angle):.2f}")
    return "M" + "L".join(points) + "Z"


def badge(inner):
    """A mail icon with a round badge at its lower right holding `inner` lines."""
    return {"base": [SMALL_ENVELOPE, 'M18 14.5a3.5 3.5 0 1 1 0 7 3.5 3.5 0 0 1 0-7Z'],
            "cut": ['M2.5 7.5 10 12.5l7.5-5'] + inner, "over": []}


def file_icon(inner):
    return {"base": [FILE], "cut": [FOLD] + inner, "over": []}


ICONS = {
    "all": {"base": ['M4 4h6v6H4ZM14 4h6v6h-6ZM4 14h6v6H4ZM14 14h6v6h-6Z'], "cut": [], "over": []},
    "inbox": {"base": ['M6 4h12a3 3 0 0 1 3 3v10a3 3 0 0 1-3 3H6a3 3 0 0 1-3-3V7a3 3 0 0 1 3-3Z'],
              "cut": ['M3.5 13H8l1.5 2.5h5L16 13h4.5'], "over": []},
    "archive": {"base": ['M4.5 9h15v9.5a2 2 0 0 1-2 2h-11a2 2 0 0 1-2-2Z'], "cut": ['M10 13h4'],
                "over": ['M4 4h16a1 1 0 0 1 1 1v2a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1Z']},
    "mailbox": {"base": ['M7 8h10a4 4 0 0 1 4 4v7H3v-7a4 4 0 0 1 4-4Z'], "cut": ['M7 8a4 4 0 0 1 4 4v7'],
                "over": ['M15 8V3.5h3']},
    "mail": {"base": [ENVELOPE], "cut": [FLAP], "over": []},
    "mail-read": {"base": ['M3 10 12 4l9 6v8.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5Z'],
                  "cut": ['M3.5 10.5 12 15.5l8.5-5'], "over": []},
    "mail-new": badge([]),
    "mail-incoming": badge(['M18 16v3.5M16.5 18l1.5 1.5 1.5-1.5']),
    "mail-remove": badge(['M16.5 18h3']),
    "mail-block": badge(['M16 20l4-4']),
    "mail-notification": {"base": [SMALL_ENVELOPE], "cut": ['M2.5 7.5 10 12.5l7.5-5'],
                          "over": ['M18 4a2.5 2.5 0 1 1 0 5 2.5 2.5 0 0 1 0-5Z']},
    "mail-add": badge(['M18 16.5v3M16.5 18h3']),
    "mail-settings": badge(['M18 17a1 1 0 1 1 0 2 1 1 0 0 1 0-2Z']),
    "mail-alt": {"base": [ENVELOPE], "cut": ['M2.5 7.5 12 15l9.5-7.5'], "over": []},
    "send": {"base": ['M3 11 21 3l-8 18-2-8Z'], "cut": ['M11 13 21 3'], "over": []},
    "send-alt": {"base": ['M12 3a9 9 0 1 1 0 18 9 9 0 0 1 0-18Z'], "cut": ['M12 16.5v-9M8.5 11 12 7.5l3.5 3.5'],
                 "over": []},
    "folder-upload": {"base": ['M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2Z'],
                      "cut": ['M12 17v-6M9.5 13.5 12 11l2.5 2.5'], "over": []},
    "attachment": {"base": [], "cut": [],
                   "over": ['M16.5 7.5V16a4.5 4.5 0 0 1-9 0V6.5a3 3 0 0 1 6 0v9a1.5 1.5 0 0 1-3 0V8']},
    "attachment-alt": {"base": [], "cut": [],
                       "over": ['M19 11.5 12.3 18.2a4.5 4.5 0 0 1-6.4-6.4l7.4-7.4a3 3 0 0 1 4.2 4.2l-7 7a1.5 1.5 0 0 1-2.1-2.1l5.9-5.9']},
    "writing-help": {"base": ['M12 3c.8 5 4 8.2 9 9-5 .8-8.2 4-9 9-.8-5-4-8.2-9-9 5-.8 8.2-4 9-9Z'], "cut": [],
                     "over": []},
    "notifications": {"base": ['M6 16v-5a6 6 0 0 1 12 0v5l1.5 2h-15Z'], "cut": [], "over": ['M10 20.5a2 2 0 0 0 4 0']},
    "trash": {"base": ['M6 7h12l-1 12.5a1.5 1.5 0 0 1-1.5 1.5h-7A1.5 1.5 0 0 1 7 19.5Z'], "cut": ['M10 11v6M14 11v6'],
              "over": ['M4 7h16M9.5 7V4.5h5V7']},
    "snooze": {"base": ['M12 5a8 8 0 1 1 0 16 8 8 0 0 1 0-16Z'], "cut": ['M12 9v4l2.5 2'],
               "over": ['M3.5 5.5l3-2.5M20.5 5.5l-3-2.5']},
    "reply": {"base": [], "cut": [], "over": ['M9 5 3 11l6 6M3.5 11H14a6 6 0 0 1 6 6v2']},
    "forward": {"base": [], "cut": [], "over": ['M15 5l6 6-6 6M20.5 11H10a6 6 0 0 0-6 6v2']},
    "search": {"base": [], "cut": [], "over": ['M10.5 4a6.5 6.5 0 1 1 0 13 6.5 6.5 0 0 1 0-13ZM15.5 15.5l5 5']},
    "compose": {"base": ['M15.5 4.5l4 4L9 19H5v-4Z'], "cut": ['M13.5 6.5l4 4'], "over": []},
    "undo": {"base": [], "cut": [], "over": ['M9 14 4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11']},
    "label": {"base": ['M3 5a2 2 0 0 1 2-2h6.2a2 2 0 0 1 1.4.6l8.8 8.8a2 2 0 0 1 0 2.8l-6.2 6.2a2 2 0 0 1-2.8 0L3.6 12.6A2 2 0 0 1 3 11.2Z'],
              "cut": ['M7.5 6a1.5 1.5 0 1 1 0 3 1.5 1.5 0 0 1 0-3Z'], "over": []},
    "settings": {"base": [gear()], "cut": ['M12 9a3 3 0 1 1 0 6 3 3 0 0 1 0-6Z'], "over": []},
    "copy": {"base": [], "cut": [],
             "over": ['M10.5 8.5h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2h-8a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2Z',
                      'M15.5 5.5V5a1.5 1.5 0 0 0-1.5-1.5H5A1.5 1.5 0 0 0 3.5 5v9A1.5 1.5 0 0 0 5 15.5h.5']},
    "done": {"base": [], "cut": [], "over": ['M5 12.5l5 5 9-11']},
    "expand": {"base": [], "cut": [], "over": ['M14 4h6v6M20 4l-6 6M10 20H4v-6M4 20l6-6']},
    "collapse": {"base": [], "cut": [], "over": ['M20 4l-6 6M14 5v5h5M4 20l6-6M5 14h5v5']},
    "file": file_icon([]),
    "file-text": file_icon(['M8.5 12.5h7M8.5 16h7']),
    "file-pdf": file_icon(['M8.5 17.5c2-2.5 3.5-5.5 3.5-7 0-1.5-1.5-1.5-1.5 0 0 2.5 2.5 5 5.5 6 1.2.4 1.2-1 0-1-2.5 0-5 .8-7.5 2Z']),
    "file-image": file_icon(['M10 10.5a1.2 1.2 0 1 1 0 2.4 1.2 1.2 0 0 1 0-2.4ZM7.5 18l3.5-3.5 2 2 1.5-1.5 2 2']),
    "file-video": file_icon(['M10 11v6l5-3Z']),
    "file-audio": file_icon(['M11.5 17V11l3.5-1M10.3 16a1.2 1.2 0 1 1 0 2.4 1.2 1.2 0 0 1 0-2.4Z']),
    "file-zip": file_icon(['M10 4.5h2M12 6.5h2M10 8.5h2M10.5 11h3v4h-3Z']),
    "file-table": file_icon(['M8 11h8v7H8ZM8 14.5h8M12 11v7']),
    "today": {"base": ['M6 5h12a2.5 2.5 0 0 1 2.5 2.5V18a2.5 2.5 0 0 1-2.5 2.5H6A2.5 2.5 0 0 1 3.5 18V7.5A2.5 2.5 0 0 1 6 5Z'],
              "cut": ['M3.5 9.5h17M10 13h4v4h-4Z'], "over": ['M8 3v4M16 3v4']},
    "todo": {"base": ['M8 4h8a4 4 0 0 1 4 4v8a4 4 0 0 1-4 4H8a4 4 0 0 1-4-4V8a4 4 0 0 1 4-4Z'], "cut": ['M8 12l3 3 5-6'],
             "over": []},
}

OUTLINE_ONLY = {"all", "attachment", "reply", "forward", "search", "undo", "copy", "done", "expand", "collapse"}


def svg(body, width=24, height=24):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>\n')


def paths(ds, attributes):
    return "".join(f'<path d="{d}" {attributes}/>' for d in ds)


def outlined(icon):
    return svg(paths(icon["base"] + icon["cut"] + icon["over"], f'fill="none" {STROKE}'))


def filled(icon):
    mask = ('<mask id="cut" maskUnits="userSpaceOnUse" x="0" y="0" width="24" height="24">'
            '<rect width="24" height="24" fill="white"/>'
            + paths(icon["cut"], STROKE.replace('"black"', '"black" fill="none"')) + '</mask>')
    body = (f'<defs>{mask}</defs><g mask="url(#cut)">'
            + paths(icon["base"], f'fill="black" {STROKE}') + '</g>'
            + paths(icon["over"], f'fill="none" {STROKE}'))
    return svg(body)


# The lettering, each letter a stroke on a canvas 29 units high; x is where the letter starts.
LETTERS = [
    lambda x: f'M{x} 10l5.5 14 5.5-14',
    lambda x: f'M{x} 17h11.5a5.75 7 0 1 0-1.7 4.9',
    lambda x: f'M{x + 2} 3v21',
    lambda x: f'M{x} 24V10m0 5a4 4 0 0 1 8 0v9m0-9a4 4 0 0 1 8 0v9',
    lambda x: f'M{x + 6} 10a6 7 0 1 1 0 14 6 7 0 0 1 0-14Z',
]
LETTER_STARTS = [28, 44, 59, 66, 88]
LETTER_STROKE = 'fill="none" stroke="black" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"'
# The symbol: a folded sheet whose two halves meet in a V.
MARK = 'M2 4h8.5l9.5 16 9.5-16H38L24.5 34a5 5 0 0 1-9 0Z'


def brand_images():
    images = {}
    mark_width = 50 * 0.7914588170586945
    images["Mark"] = svg(f'<g transform="scale({mark_width / 40:.6f} {50 / 40:.6f})"><path d="{MARK}" fill="black"/></g>',
                         f"{mark_width:.6f}", 50)
    words = "".join(f'<path d="{draw(x - 26)}" {LETTER_STROKE}/>' for draw, x in zip(LETTERS, LETTER_STARTS))
    images["Wordmark"] = svg(f'<g transform="translate(1.5 0.5)">{words}</g>', 110, 30)
    # The lockup's layers share one canvas of 108 × 29, so they stack into place.
    images["LockupMark"] = svg(f'<g transform="translate(1 1.5) scale(0.62)"><path d="{MARK}" fill="black"/></g>', 108, 29)
    for index, (draw, x) in enumerate(zip(LETTERS, LETTER_STARTS), start=1):
        images[f"LockupLetter{index}"] = svg(f'<path d="{draw(x)}" {LETTER_STROKE}/>', 108, 29)
    return images


def main():
    icons = ROOT / "Icons"
    icons.mkdir(parents=True, exist_ok=True)
    for name, icon in ICONS.items():
        (icons / f"icon.{name}.outlined.svg").write_text(outlined(icon))
        if name not in OUTLINE_ONLY:
            (icons / f"icon.{name}.filled.svg").write_text(filled(icon))
    brand = ROOT / "Brand"
    brand.mkdir(parents=True, exist_ok=True)
    for name, text in brand_images().items():
        (brand / f"{name}.svg").write_text(text)


if __name__ == "__main__":
    main()
