#!/usr/bin/env python3
"""Writes assets/scenes/Main.scene.json, the challenge screen, from a compact description.

The scene file is what the game loads; this script is how its layout is kept readable:
edit here, run it, commit both. Usage: main_scene.py [OUTPUT]
"""
import json
import os
import re
import sys

objects = []

# Palette and type sizes used across the screen.
INK = "#FFFFFF"
MUTED = "#C9C2E8"
PANEL = "#1B1436"
PANEL_EDGE = "#2A2150"
CORAL = "#FF5A6E"
TEAL = "#21C7A8"
GOLD = "#FFC83D"
DIM_CLEAR = "#0B082000"  # the overlay fades in to 0.9
ROUNDED = {"asset": "generated/ui/rounded.png", "border": [26, 26, 26, 26]}
PILL = {"asset": "generated/ui/pill.png", "border": [16, 16, 16, 16]}


def obj(oid, name=None, parent="canvas", active=True, components=()):
    o = {"id": oid, "name": name or oid}
    if parent:
        o["parent"] = parent
    if not active:
        o["active"] = False
    o["components"] = list(components)
    objects.append(o)
    return oid


def comp(kind, cid=None, **fields):
    c = {"type": kind}
    if cid:
        c["id"] = cid
    if fields:
        c["fields"] = fields
    return c


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100), scale=None):
    f = {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min), "pivot": list(pivot),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if scale is not None:
        f["localScale"] = list(scale)
    return comp("RectTransform", **f)


def stretch(inset=0):
    return rect((0, 0), (1, 1), pos=(0, 0), size=(-2 * inset, -2 * inset))


def image(color=INK, sprite=None, raycast=False, **extra):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
        if isinstance(sprite, dict) and "border" in sprite:
            f["type"] = "Sliced"
    f.update(extra)
    return comp("Image", **f)


def text(value, size=48, color=INK, align="MiddleCenter", bold=False, cid=None):
    f = {"text": value, "fontSize": size, "color": color, "alignment": align}
    if bold:
        f["fontStyle"] = "Bold"
    return comp("Text", cid, **f)


def french(text):
    """French typography: a non-breaking space before ? ! : ; so a wrap cannot orphan them."""
    return re.sub(r" ([?!:;])", "\u00a0\\1", text)


def call(target, component, method, argument=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def button(oid, parent, rect_comp, color, label, on_click, icon=None, label_size=52, name=None):
    obj(oid, name, parent, components=[rect_comp, image(color, ROUNDED, raycast=True),
                                       comp("Button", targetGraphic={"object": oid}, onClick=on_click)])
    # One line, shrunk where a language's word is longer than the button.
    label_text = text(label, label_size, INK, "MiddleCenter", True)
    label_text["fields"].update(horizontalOverflow="Overflow", resizeTextForBestFit=True, resizeTextMinSize=24)
    if icon:
        obj(oid + "Icon", None, oid, components=[rect((0, 0.5), pos=(70, 0), size=(96, 96)), image(INK, icon)])
        obj(oid + "Label", None, oid, components=[rect((0, 0), (1, 1), pos=(46, 0), size=(-150, 0)), label_text])
    else:
        obj(oid + "Label", None, oid, components=[stretch(24), label_text])


def slide(cid, target, start, end, duration, ease):
    return comp("RectTransformSlideTween", cid, target={"object": target}, **{"from": list(start)}, to=list(end),
                duration=duration, easing=ease)


def scale(cid, target, start, end, duration, ease):
    return comp("RectTransformScaleTween", cid, target={"object": target}, **{"from": list(start)}, to=list(end),
                duration=duration, easing=ease)


def fade(cid, target, start, end, duration, ease="Linear"):
    return comp("ImageFadeTweenFromTo", cid, target={"object": target}, **{"from": start}, to=end,
                duration=duration, easing=ease)


def transition(cid, tweens, duration, begin=(), end=()):
    return comp("Transition", cid, duration=duration, _UITweens=[{"component": t} for t in tweens],
                onBeginEvents=list(begin), onEndEvents=list(end))


# Root objects: the canvas, input, and the transitions that move the screen's parts.
obj("canvas", "Canvas", None, components=[comp("Canvas", referenceResolution=[1080, 1920])])
obj("eventSystem", "EventSystem", None, components=[comp("EventSystem")])

# Background, faded in at start-up.
obj("background", "Background", components=[stretch(), image("#FFFFFF", "generated/game/background.png")])

# Upper strip: title and the share, more-games, leaderboard and achievement buttons.
# The header and the verdict strip are as wide as the clip frame and centred with it, so in a
# landscape window they stay with the clip instead of moving to the screen's corners.
obj("header", "Header", components=[rect((0.5, 1), (0.5, 1), (0.5, 1), (0, 260), (980, 220))])
obj("title", "Title", "header", components=[rect((0, 0.5), pivot=(0, 0.5), pos=(6, 0), size=(330, 120)),
                                            text("SNORTLOCK", 50, INK, "MiddleLeft", True)])
HEADER_STEP = 114  # from one header button to the next, right to left
HEADER_BUTTON = 104  # the side of a header button
HEADER_BUTTONS = [
    ("shareButton", "share", [call("managers", "GameController", "Share")]),
    ("moreGamesButton", "games", [call("managers", "GameController", "OpenMoreGames")]),
    ("leaderboardButton", "trophy", [call("leaderboardPanel", "LeaderboardPanel", "Open"),
                                     call("managers", "GameController", "ReportShowingLeaderboards")]),
    ("achievementsButton", "medal", [call("achievementsPanel", "AchievementsPanel", "Open"),
                                     call("managers", "GameController", "ReportShowingAchievements")])]
for i, (oid, icon, on_click) in enumerate(HEADER_BUTTONS):
    right = len(HEADER_BUTTONS) - 1 - i
    obj(oid, None, "header", components=[rect((1, 0.5), pivot=(1, 0.5), pos=(-6 - right * HEADER_STEP, 0), size=(HEADER_BUTTON, HEADER_BUTTON)),
                                         image(PANEL, ROUNDED, raycast=True),
                                         comp("Button", targetGraphic={"object": oid}, onClick=on_click)])
    obj(oid + "Icon", None, oid, components=[stretch(22), image(INK, f"generated/game/{icon}.png")])

# The clip frame: the clip large and central, the spinner over it while a clip is awaited.
obj("clipFrame", "Clip Frame", components=[rect(pos=(0, 40), size=(980, 1240)), image(PANEL, ROUNDED)])
obj("clipScreen", "Clip Screen", "clipFrame", components=[
    stretch(18), comp("RawImage", color="#FFFFFF", raycastTarget=False, preserveAspect=True,
                      texture={"renderTexture": "clip", "size": [720, 960]}),
    comp("ClipPlayer", "clipPlayer", loop=True, scaleMode="Fit", frameWidth=720, frameHeight=960,
         targetTextureName="clip"),
    comp("PrankVideoPlayer", "prankVideoPlayer", mediaPlayer={"component": "clipPlayer"}),
    comp("ActivateClipPlayerStuff")])
obj("spinner", "Clip Spinner", "clipFrame", components=[
    rect(size=(180, 180)), image(GOLD, "generated/game/ring.png"),
    comp("RectTransformRotationTween", "spinnerSpin", target={"object": "spinner"}, **{"from": [0, 0, 0]},
         to=[0, 0, -360], duration=0.9, easing="Linear", loopType="Incremental", rotateMode="FastBeyond360"),
    comp("LoopTweens", tweens=[{"component": "spinnerSpin"}])])

# Lower strip: the two verdicts.
obj("footer", "Footer", components=[rect((0.5, 0), (0.5, 0), (0.5, 0), (0, -360), (980, 300))])
button("laughedButton", "footer", rect((0, 0.5), pivot=(0, 0.5), pos=(0, 10), size=(480, 200)), CORAL, "I LAUGHED",
       [call("managers", "GameController", "SetLaughed")], "generated/game/laugh.png", 50)
button("notLaughedButton", "footer", rect((1, 0.5), pivot=(1, 0.5), pos=(0, 10), size=(480, 200)), TEAL,
       "NO LAUGH", [call("managers", "GameController", "SetNotLaughed")], "generated/game/straight.png", 50)

# The stats screen: how everyone reacted, a promotion tile and the way on.
obj("statsPanel", "Stats Panel", components=[rect(pos=(0, -2100), size=(980, 1560)), image(PANEL, ROUNDED)])
obj("statsTitle", "Stats Title", "statsPanel", components=[
    rect((0, 1), (1, 1), (0.5, 1), (0, -40), (-80, 100)), text("How everyone reacted", 58, INK, bold=True)])
for row, (key, label, color, icon, top) in enumerate([
        ("Laughers", "Laughed", CORAL, "laugh", -190), ("NotLaughers", "Kept a straight face", TEAL, "straight", -430)]):
    rid = "row" + key
    obj(rid, None, "statsPanel", components=[rect((0, 1), (1, 1), (0.5, 1), (0, top), (-80, 200))])
    obj(rid + "Icon", None, rid, components=[rect((0, 1), pivot=(0, 1), pos=(0, 0), size=(92, 92)),
                                             image(color, f"generated/game/{icon}.png")])
    obj(rid + "Label", None, rid, components=[rect((0, 1), (1, 1), (0, 1), (116, 0), (-330, 92)),
                                              text(label, 44, MUTED, "MiddleLeft")])
    obj("text" + key, None, rid, components=[rect((1, 1), pivot=(1, 1), pos=(-200, 0), size=(220, 92)),
                                             text("", 56, INK, "MiddleRight", True, cid="text" + key)])
    obj("text" + key + "Percent", None, rid, components=[
        rect((1, 1), pivot=(1, 1), pos=(0, 0), size=(190, 92)),
        text("", 56, color, "MiddleRight", True, cid="text" + key + "Percent")])
    obj(rid + "Track", None, rid, components=[rect((0, 0), (1, 0), (0.5, 0), (0, 20), (0, 56)),
                                              image(PANEL_EDGE, PILL)])
    obj("fill" + key, None, rid + "Track", components=[
        stretch(), comp("Image", "fill" + key, color=color, sprite="generated/ui/bar.png", type="Filled",
                        fillMethod="Horizontal", fillOrigin=0, fillAmount=0, raycastTarget=False)])
obj("promoTile", "Promo Tile", "statsPanel", components=[
    rect((0.5, 1), pivot=(0.5, 1), pos=(0, -690), size=(880, 560)), image(PANEL_EDGE, ROUNDED, raycast=True),
    comp("Button", targetGraphic={"object": "promoTile"}, onClick=[call("managers", "StatsManager", "OnPromoClick")])])
obj("promoScreen", "Promo Screen", "promoTile", components=[
    rect((0.5, 1), pivot=(0.5, 1), pos=(0, -24), size=(832, 420)),
    comp("RawImage", "promoImage", color="#FFFFFF", raycastTarget=False, preserveAspect=True,
         texture={"renderTexture": "promo", "size": [640, 360]})])
obj("textPromo", "Promo Title", "promoTile", components=[
    rect((0, 0), (1, 0), (0.5, 0), (0, 22), (-48, 80)), text("", 44, GOLD, "MiddleCenter", True, cid="textPromo")])
button("nextButton", "statsPanel", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(640, 170)), TEAL, "NEXT CLIP",
       [call("managers", "StatsManager", "NextPrank")], "generated/game/next.png", 54)

# The error panel: what went wrong and a retry.
# Modal panels: while one is up, nothing behind it can be pressed.
obj("errorPanel", "Error Panel", components=[rect(pos=(0, 40), size=(900, 640), scale=(0, 0, 1)),
                                             image(PANEL, ROUNDED, raycast=True, modal=True)])
obj("errorTitle", "Error Title", "errorPanel", components=[
    rect((0, 1), (1, 1), (0.5, 1), (0, -50), (-80, 110)), text("Oops!", 72, GOLD, bold=True)])
obj("errorMessage", "Error Message", "errorPanel", components=[
    rect((0, 0.5), (1, 0.5), pos=(0, 40), size=(-120, 200)), text("", 46, INK, cid="errorMessage")])
button("retryButton", "errorPanel", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 60), size=(520, 160)), CORAL, "RETRY",
       [call("managers", "GameController", "Retry")], "generated/game/retry.png", 54)

# ---- Between the clips: the forced-update panel, the rate-and-share prompt, the share note ----

# The update panel: play stops behind it for as long as an update is required. It waits shrunk
# to nothing, where it neither shows nor takes a tap.
obj("updatePanel", "Update Panel", components=[stretch()])
obj("updateCard", "Update Card", "updatePanel", components=[rect(pos=(0, 40), size=(900, 760), scale=(0, 0, 1)),
                                                            image(PANEL_EDGE, ROUNDED, raycast=True, modal=True)])
obj("updateIcon", None, "updateCard", components=[rect((0.5, 1), pivot=(0.5, 1), pos=(0, -50), size=(150, 150)),
                                                  image(GOLD, "generated/game/retry.png")])
obj("updateTitle", "Update Title", "updateCard", components=[
    rect((0, 1), (1, 1), (0.5, 1), (0, -220), (-80, 100)), text("Update required", 64, GOLD, bold=True)])
obj("updateMessage", "Update Message", "updateCard", components=[
    rect((0, 0.5), (1, 0.5), pos=(0, -20), size=(-120, 200)),
    text("A new version of Snortlock is out. Update the game to keep playing.", 44, INK)])
button("updateButton", "updateCard", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 60), size=(560, 160)), GOLD, "UPDATE",
       [call("managers", "GameController", "UpdateGame")], "generated/game/next.png", 54)

# The rate-and-share prompt: a message that grows in, and its three buttons rising from below.
obj("ratePrompt", "Rate Prompt", components=[stretch()])
obj("rateMessage", "Rate Message", "ratePrompt", components=[rect(pos=(0, 220), size=(900, 640), scale=(0, 0, 1)),
                                                             image(PANEL, ROUNDED, raycast=True, modal=True)])
obj("rateIcon", None, "rateMessage", components=[rect((0.5, 1), pivot=(0.5, 1), pos=(0, -50), size=(150, 150)),
                                                 image(GOLD, "generated/game/star.png")])
obj("rateTitle", "Rate Title", "rateMessage", components=[
    rect((0, 1), (1, 1), (0.5, 1), (0, -220), (-80, 100)), text("Enjoying Snortlock?", 64, INK, bold=True)])
obj("rateText", "Rate Text", "rateMessage", components=[
    rect((0, 0), (1, 0), (0.5, 0), (0, 60), (-120, 240)),
    text("Rate the game, or dare a friend who thinks they never laugh.", 44, MUTED)])
obj("rateOptions", "Rate Options", "ratePrompt", components=[rect((0, 0), (1, 0), (0.5, 0), (0, -760), (0, 700))])
for row, (oid, color, label, icon, method) in enumerate([
        ("rateButton", GOLD, "RATE", "generated/game/star.png", "Rate"),
        ("rateShareButton", TEAL, "SHARE", "generated/game/share.png", "Share"),
        ("rateCloseButton", CORAL, "CLOSE", None, "Close")]):
    button(oid, "rateOptions", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -row * 200), size=(640, 170)), color, label,
           [call("managers", "RateShareManager", method)], icon, 54)

# The game-services panels the header buttons open: the player's boards and achievements.
# Each dims the whole screen and takes every tap (the verdicts below are out of reach while it is
# up); its card covers the clip frame and the verdict strip, edge to edge with the clip frame.
def services_panel(oid, kind, title, **fields):
    obj(oid, title, active=False, components=[
        stretch(), image("#0B0820B3", raycast=True, modal=True),
        comp(kind, content={"component": oid + "Content"}, titleColor=INK, valueColor=GOLD, dimColor=MUTED, **fields)])
    obj(oid + "Card", None, oid, components=[rect(pos=(0, -130), size=(980, 1580)), image(PANEL, ROUNDED, raycast=True)])
    obj(oid + "Title", None, oid + "Card", components=[rect((0, 1), (1, 1), (0.5, 1), (0, -44), (-80, 100)),
                                                       text(title, 60, INK, bold=True)])
    obj(oid + "Rows", None, oid + "Card", components=[
        comp("RectTransform", oid + "Content", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
             anchoredPosition=[0, -170], sizeDelta=[-80, 1100])])
    button(oid + "Close", oid + "Card", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(420, 140)), CORAL, "CLOSE",
           [call(oid, kind, "Close")], None, 50)


services_panel("leaderboardPanel", "LeaderboardPanel", "Your best",
               leaderboards=[{"id": "winners", "title": "Straight faces"}, {"id": "losers", "title": "Laughs"},
                             {"id": "sharers", "title": "Shares"}])
services_panel("achievementsPanel", "AchievementsPanel", "Achievements",
               rowHeight=72, fontSize=36, achievements=[{"id": f"{kind}{n}times", "title": f"{label} {n} times"}
                             for kind, label in (("winner", "Kept a straight face"), ("loser", "Laughed"),
                                                 ("sharer", "Shared"))
                             for n in (5, 50, 100, 500, 1000)])

# Where a share went, for a moment after each share.
obj("shareNotice", "Share Notice", components=[
    stretch(), comp("ShareConfirmation", panel={"object": "shareToast"}, message={"component": "shareToastText"}, seconds=2.5)])
obj("shareToast", "Share Toast", "shareNotice", components=[rect((0.5, 1), pivot=(0.5, 1), pos=(0, -300), size=(900, 130)),
                                                             image(TEAL, PILL)])
obj("shareToastText", None, "shareToast", components=[stretch(), text("", 42, INK, bold=True, cid="shareToastText")])

# The block's texts in every language, joined to the localization table below:
# (object id, path, English, Arabic, French) as there.
BETWEEN_CLIPS_TEXTS = [
    ("updateTitle", "rtl", "Update required", "التحديث مطلوب", "Mise à jour requise"),
    ("updateMessage", "rtl", "A new version of Snortlock is out. Update the game to keep playing.",
     "صدر إصدار جديد من سنورتلوك. حدّث اللعبة لتواصل اللعب.",
     "Une nouvelle version de Snortlock est sortie. Mets le jeu à jour pour continuer à jouer."),
    ("updateButtonLabel", "arabic", "UPDATE", "حدّث", "METTRE À JOUR"),
    ("rateTitle", "rtl", "Enjoying Snortlock?", "هل تستمتع بسنورتلوك؟", "Tu aimes Snortlock ?"),
    ("rateText", "rtl", "Rate the game, or dare a friend who thinks they never laugh.",
     "قيّم اللعبة، أو تحدَّ صديقًا يظن أنه لا يضحك أبدًا.",
     "Note le jeu, ou défie un ami qui croit ne jamais rire."),
    ("rateButtonLabel", "arabic", "RATE", "قيّم", "NOTER"),
    ("rateShareButtonLabel", "arabic", "SHARE", "شارك", "PARTAGER"),
    ("rateCloseButtonLabel", "arabic", "CLOSE", "إغلاق", "FERMER"),
]

# ---- end of the between-the-clips block ----

# ---- Sound: the manager's tracks and effects, what sounds where, and the sound settings ----

SOUNDS = "generated/sounds/"
SOUND_ICONS = "generated/sound-ui/"
# (name, file, base volume, loop). Handlers ask for them by name; the order is the keys'.
MUSIC = [("Background", "music_loop.ogg", 0.45, True)]
EFFECTS = [("Click", "tap.wav", 0.6, False), ("Laughed", "verdict_laughed.wav", 0.9, False),
           ("StraightFace", "verdict_straight_face.wav", 0.9, False), ("StatsReveal", "stats_reveal.wav", 0.8, False),
           ("Prompt", "prompt.wav", 0.8, False)]
# The music under a playing clip: silent, so that the clip's own sound is not drowned. The
# manager applies this factor as it stands, whatever the player's volume: any level above 0
# would bring back music the player had turned down below it.
MUSIC_UNDER_CLIP = 0.0
RESTORE_MUSIC = -1.0  # out of range: the player's stored volume again
# Every button clicks, but for these, which have a sound of their own.
BUTTON_SOUNDS = {"laughedButton": "Laughed", "notLaughedButton": "StraightFace"}
# What the screens' transitions ask for as they begin: effects, and the music's level.
SCREEN_SOUNDS = {"statsIn": ["StatsReveal"], "rateOptionsIn": ["Prompt"], "transitionInUpdate": ["Prompt"],
                 "transitionInError": ["Prompt"]}
MUSIC_LEVELS = {"transitionInOptions3Up": MUSIC_UNDER_CLIP,  # the clip has started
                "transitionOutOptions3Up": RESTORE_MUSIC,   # the verdict stopped it
                "transitionInError": RESTORE_MUSIC}         # it failed, or never came


def sound_manager():
    """The manager's first child holds the music tracks, its second the effects."""
    obj("soundManager", "SoundManager", None, components=[comp("SoundManager")])
    for holder, tracks in (("music", MUSIC), ("effects", EFFECTS)):
        obj(holder, holder.title(), "soundManager")
        for name, clip, volume, loop in tracks:
            obj(holder + name, name, holder, components=[comp("AudioSource", clip=SOUNDS + clip, volume=volume, loop=loop)])


def sounds_on_buttons():
    for o in objects:
        clicked = next((c for c in o["components"] if c["type"] == "Button"), None)
        if clicked is None:
            continue
        o["components"].append(comp("SFXHandler"))
        # After the button's own calls: switching effects on is heard, switching them off is not.
        clicked.setdefault("fields", {}).setdefault("onClick", []).append(
            call(o["id"], "SFXHandler", "Play", BUTTON_SOUNDS.get(o["id"], "Click")))


def sounds_on_screens():
    motion = find("motion")
    motion["components"].append(comp("SFXHandler"))
    for c in motion["components"]:
        begin = c.get("fields", {}).get("onBeginEvents")
        if begin is None:
            continue
        begin += [call("motion", "SFXHandler", "Play", name) for name in SCREEN_SOUNDS.get(c.get("id"), [])]
        if c.get("id") in MUSIC_LEVELS:
            begin.append(call("soundManager", "SoundManager", "TamperMusicVolume", MUSIC_LEVELS[c["id"]]))


# The sound settings, opened from the gear in the header: per kind a switch (its icon crossed
# out while off) and a volume slider (a crossed-out icon beside it at 0). Modal like the
# game-services panels; Escape closes it.
SETTINGS_ROWS = [("Music", "MusicSwitcher", "MusicVolumeManager", "musicOff", "note", "sound_music"),
                 ("Effects", "SFXSwitcher", "SFXVolumeManager", "sfxOff", "speaker", "sound_effects")]
# Texts from the data set (assets/texts/Main.texts.json): the panel may be closed when the language changes.
SETTINGS_TEXTS = [("settingsTitle", "key", "sound_title"), ("settingsCloseLabel", "key", "panel_close")] + [
    (f"settings{kind}Label", "key", key) for kind, *_, key in SETTINGS_ROWS]


def with_id(rect_comp, cid):
    rect_comp["id"] = cid
    return rect_comp


def off_mark(oid, parent, inset):
    return obj(oid, None, parent, components=[stretch(inset), image(CORAL, SOUND_ICONS + "slash.png")])


def settings_row(row, kind, switcher, volume_manager, off_field, icon):
    rid = "settings" + kind
    obj(rid, None, "settingsCard", components=[rect((0, 1), (1, 1), (0.5, 1), (0, -190 - row * 290), (-100, 250))])
    switch = rid + "Switch"
    obj(switch, None, rid, components=[
        rect((0, 0.5), pivot=(0, 0.5), pos=(0, 0), size=(190, 190)), image(PANEL_EDGE, ROUNDED, raycast=True),
        comp("Button", targetGraphic={"object": switch}, onClick=[call(switch, switcher, "SwitchState")]),
        comp(switcher, **{off_field: {"object": switch + "Off"}})])
    obj(switch + "Icon", None, switch, components=[stretch(40), image(INK, SOUND_ICONS + icon + ".png")])
    off_mark(switch + "Off", switch, 34)
    obj(rid + "Label", None, rid, components=[rect((0, 1), (1, 1), (0, 1), (230, -10), (-230, 90)),
                                              text(kind, 50, INK, "MiddleLeft", True)])
    volume = rid + "Volume"
    obj(volume, None, rid, components=[
        rect((0, 0), (1, 0), (0, 0), (250, 50), (-370, 64)), image(PANEL_EDGE, PILL, raycast=True),
        comp("Slider", targetGraphic={"object": volume}, minValue=0, maxValue=1, value=1,
             fillRect={"component": volume + "Fill"}, handleRect={"component": volume + "Handle"}),
        comp(volume_manager, **{off_field: {"object": volume + "Off"}})])
    obj(volume + "Area", None, volume, components=[stretch()])
    obj(volume + "Fill", None, volume + "Area", components=[with_id(stretch(), volume + "Fill"), image(GOLD, PILL)])
    obj(volume + "Handle", None, volume + "Area", components=[
        with_id(rect(size=(84, 20)), volume + "Handle"), image(INK, "generated/ui/circle.png")])
    obj(volume + "Off", None, rid, components=[rect((1, 0), pivot=(1, 0), pos=(0, 36), size=(92, 92)),
                                               image(MUTED, SOUND_ICONS + icon + ".png")])
    off_mark(volume + "OffMark", volume + "Off", 4)


def settings_panel():
    obj("settingsPanel", "Sound Settings", active=False, components=[stretch(), image("#0B0820B3", raycast=True, modal=True)])
    obj("settingsCard", None, "settingsPanel", components=[rect(pos=(0, 40), size=(900, 940)), image(PANEL, ROUNDED, raycast=True)])
    obj("settingsTitle", None, "settingsCard", components=[rect((0, 1), (1, 1), (0.5, 1), (0, -44), (-80, 100)),
                                                          text("Sound", 60, INK, bold=True)])
    for row, (kind, switcher, volume_manager, off_field, icon, _) in enumerate(SETTINGS_ROWS):
        settings_row(row, kind, switcher, volume_manager, off_field, icon)
    button("settingsClose", "settingsCard", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(420, 140)), CORAL, "CLOSE",
           [call("settingsPanel", "GameObject", "SetActive", False)], None, 50)
    # The gear, left of the language switch.
    obj("settingsButton", None, "header", components=[
        rect((1, 0.5), pivot=(1, 0.5), pos=(-6 - (len(HEADER_BUTTONS) + 1) * HEADER_STEP, 0), size=(HEADER_BUTTON, HEADER_BUTTON)),
        image(PANEL, ROUNDED, raycast=True),
        comp("Button", targetGraphic={"object": "settingsButton"}, onClick=[call("settingsPanel", "GameObject", "SetActive", True)])])
    obj("settingsButtonIcon", None, "settingsButton", components=[stretch(22), image(INK, SOUND_ICONS + "gear.png")])


def sound_in_play():
    """Over the finished screen: the manager, a sound on every button and screen, Escape."""
    sound_manager()
    sounds_on_buttons()
    sounds_on_screens()
    shortcut("settingsClose", "Escape")


settings_panel()

# ---- end of the sound block ----

# The loading overlay, over everything but the blocker.
obj("loadingOverlay", "Loading Overlay", components=[stretch(), image(DIM_CLEAR)])
obj("loadingContent", "Loading Content", "loadingOverlay", components=[rect(size=(700, 500), scale=(0, 0, 1))])
obj("loadingSpinner", "Loading Spinner", "loadingContent", components=[
    rect(pos=(0, 80), size=(200, 200)), image(GOLD, "generated/game/ring.png"),
    comp("RectTransformRotationTween", "loadingSpin", target={"object": "loadingSpinner"}, **{"from": [0, 0, 0]},
         to=[0, 0, -360], duration=0.9, easing="Linear", loopType="Incremental", rotateMode="FastBeyond360"),
    comp("LoopTweens", tweens=[{"component": "loadingSpin"}])])
obj("loadingText", "Loading Text", "loadingContent", components=[
    rect(pos=(0, -120), size=(700, 100)), text("Getting the clips ready...", 46, INK)])

# Swallows every tap while on (the controller switches its raycast flag).
obj("blocker", "Blocker", components=[stretch(), comp("Image", "blocker", color="#00000000", raycastTarget=False)])

# Transitions and tweens of the screen, and the managers that drive it.
E = 0.35
# How far a judged clip slides aside: out of sight in a window as wide as 32:9, where the
# canvas, its height fixed, is some 6800 units across.
CLIP_OUT = 4000
obj("motion", "Motion", None, components=[
    fade("bgFade", "background", 0, 1, 0.6),
    transition("transitionInBackground", ["bgFade"], 0.6),
    slide("headerIn", "header", (0, 260), (0, 0), E, "OutCubic"),
    slide("headerOut", "header", (0, 0), (0, 260), E, "InCubic"),
    transition("transitionInOptions3Up", ["headerIn"], E),
    transition("transitionOutOptions3Up", ["headerOut"], E),
    slide("footerIn", "footer", (0, -360), (0, 0), E, "OutBack"),
    slide("footerOut", "footer", (0, 0), (0, -360), E, "InCubic"),
    transition("transitionInOptions3Down", ["footerIn"], E),
    transition("transitionOutOptions3Down", ["footerOut"], E),
    slide("prankTweenIn", "clipFrame", (0, -80), (0, 40), 0.4, "OutCubic"),
    slide("prankTweenOutLeft", "clipFrame", (0, 40), (-CLIP_OUT, 40), 0.45, "InBack"),
    slide("prankTweenOutRight", "clipFrame", (0, 40), (CLIP_OUT, 40), 0.45, "InBack"),
    scale("errorScaleIn", "errorPanel", (0, 0), (1, 1), E, "OutBack"),
    scale("errorScaleOut", "errorPanel", (1, 1), (0, 0), 0.25, "InCubic"),
    transition("transitionInError", ["errorScaleIn"], E),
    transition("transitionOutError", ["errorScaleOut"], 0.25),
    slide("statsSlideIn", "statsPanel", (0, -2100), (0, 0), 0.5, "OutCubic"),
    slide("statsSlideOut", "statsPanel", (0, 0), (0, -2100), 0.4, "InCubic"),
    transition("statsIn", ["statsSlideIn"], 0.5),
    transition("statsOut", ["statsSlideOut"], 0.4),
    fade("overlayFadeIn", "loadingOverlay", 0, 0.9, 0.3),
    fade("overlayFadeOut", "loadingOverlay", 0.9, 0, 0.3),
    scale("loadingScaleIn", "loadingContent", (0, 0), (1, 1), 0.3, "OutBack"),
    scale("loadingScaleOut", "loadingContent", (1, 1), (0, 0), 0.3, "InCubic"),
    transition("loadingIn", ["overlayFadeIn", "loadingScaleIn"], 0.3),
    transition("loadingOut", ["overlayFadeOut", "loadingScaleOut"], 0.3),
    scale("updateScaleIn", "updateCard", (0, 0), (1, 1), E, "OutBack"),
    scale("updateScaleOut", "updateCard", (1, 1), (0, 0), 0.25, "InCubic"),
    transition("transitionInUpdate", ["updateScaleIn"], E),
    transition("transitionOutUpdate", ["updateScaleOut"], 0.25),
    scale("rateMessageIn", "rateMessage", (0, 0), (1, 1), E, "OutBack"),
    scale("rateMessageOut", "rateMessage", (1, 1), (0, 0), 0.25, "InCubic"),
    slide("rateOptionsSlideIn", "rateOptions", (0, -760), (0, 40), 0.45, "OutBack"),
    slide("rateOptionsSlideOut", "rateOptions", (0, 40), (0, -760), E, "InCubic"),
    transition("rateOptionsIn", ["rateOptionsSlideIn"], 0.45),
    transition("rateOptionsOut", ["rateOptionsSlideOut"], E),
])

# What a share says, by locale: a random first line, the subtitle, and the link.
SHARE_TEXTS = [
    {"local": "en", "title": "Snortlock", "subTitle": "Can you watch a prank without laughing?",
     "messages": ["I kept a straight face through a Snortlock prank. Your turn!",
                  "Bet you laugh before the clip ends.",
                  "I dare you to watch this without snorting."],
     "shortLinks": ["play", "dare", "try"]},
    {"local": "fr", "title": "Snortlock", "subTitle": french("Sauras-tu regarder une blague sans rire ?"),
     "messages": [french("J'ai gardé mon sérieux devant un Snortlock. À toi !"), "Parie que tu vas rire avant la fin."],
     "shortLinks": ["fr-play", "fr-dare"]},
    {"local": "es", "title": "Snortlock", "subTitle": "¿Puedes ver una broma sin reírte?",
     "messages": ["Aguanté la risa con un Snortlock. ¡Te toca!", "Apuesto a que te ríes antes del final."],
     "shortLinks": ["es-play", "es-dare"]},
    {"local": "ar", "title": "Snortlock", "subTitle": "هل تستطيع مشاهدة مقلب دون أن تضحك؟",
     "messages": ["شاهدت مقلبًا في Snortlock دون أن أضحك. دورك!", "أراهن أنك ستضحك قبل نهاية المقطع."],
     "shortLinks": ["ar-play", "ar-dare"]},
]

t = lambda cid: {"component": cid}
obj("managers", "Managers", None, components=[
    comp("GameController",
         transitionInBackground=t("transitionInBackground"),
         transitionInOptions3Down=t("transitionInOptions3Down"), transitionOutOptions3Down=t("transitionOutOptions3Down"),
         transitionInOptions3Up=t("transitionInOptions3Up"), transitionOutOptions3Up=t("transitionOutOptions3Up"),
         transitionInError=t("transitionInError"), transitionOutError=t("transitionOutError"),
         transitionInUpdate=t("transitionInUpdate"), transitionOutUpdate=t("transitionOutUpdate"),
         prankTweenIn=t("prankTweenIn"), prankTweenOutLeft=t("prankTweenOutLeft"),
         prankTweenOutRight=t("prankTweenOutRight"), blocker=t("blocker"),
         loadingVideoIndicator={"object": "spinner"}, prankVideoPlayer=t("prankVideoPlayer"),
         errorMessage=t("errorMessage")),
    comp("LoadingManager", transitionIn=t("loadingIn"), transitionOut=t("loadingOut")),
    comp("SaveManager"),
    comp("RateShareManager", tweenInMessage=t("rateMessageIn"), tweenOutMessage=t("rateMessageOut"),
         transitionInOptions3Down=t("rateOptionsIn"), transitionOutOptions3Down=t("rateOptionsOut")),
    comp("ShareManager", shareBaseLink="https://snortlock.page.link/", localizedShares=SHARE_TEXTS),
    comp("StatsManager", statAnimationDuration=2.5, transitionIn=t("statsIn"), transitionOut=t("statsOut"),
         textLaughers=t("textLaughers"), textNotLaughers=t("textNotLaughers"),
         textLaughersPercent=t("textLaughersPercent"), textNotLaughersPercent=t("textNotLaughersPercent"),
         textPromo=t("textPromo"), fillLaughers=[t("fillLaughers")], fillNotLaughers=[t("fillNotLaughers")]),
])

# The long-lived services; they keep their object across scene loads.
# Each on its own object: a second copy of a persistent service (the splash brings the first
# identity) takes its whole object with it.
obj("gameConfig", "GameConfig", None, components=[
    comp("GameConfigManager", android="config/Android.config.json", iOS="config/iOS.config.json")])
obj("services", "Services", None, components=[
    comp("VideoPlayer", isLooping=True, targetTextureName="promo"),
    comp("PromoVideoManager"),
    comp("FirebaseManager"),
    comp("PushNotificationManager"),
    comp("CrossPromotionManager", currentGameKey="snortlock"),
])
obj("gameUpdate", "GameUpdate", None, components=[comp("GameUpdateManager", currentGameKey="snortlock")])

# Advertising. The agent comes first: the ad managers read its mode at every request. Sample
# units in Test mode always fill; the studio's own units are used in Release and DeviceTest.
obj("adsAgent", "AdsAgent", None, components=[comp("AdsAgent", adMobMode="Test")])
obj("interstitialAds", "InterstitialAds", None, components=[
    comp("AdMobInterstitialManager", unitIdAndroid="ca-app-pub-5829163702251764/4093512275",
         unitIdIOS="ca-app-pub-5829163702251764/7716390458")])


# Keyboard shortcuts: each presses its button only while a tap on the button would reach it.
def shortcut(oid, *keys):
    target = next(o for o in objects if o["id"] == oid)
    target["components"] += [comp("KeyShortcut", key=key) for key in keys]


shortcut("laughedButton", "L")
shortcut("notLaughedButton", "N")
shortcut("nextButton", "Return", "Space")
shortcut("retryButton", "Return", "Space")
for close in ("leaderboardPanelClose", "achievementsPanelClose", "rateCloseButton"):
    shortcut(close, "Escape")


# Localization: every visible text in English, Arabic and French, and the language switch.
# One step over the screen built above: rows of the table attach localized texts to objects by
# id, so a new text is one more row. "arabic": the plain text, shaped by ArabicTextUGUI (for
# centred labels); "rtl": the right-to-left label, its alignment mirrored for Arabic and its font
# chosen per language; "rtl-": the same without mirroring, where the other side is taken (the
# numbers beside the stats rows); "key": the right-to-left label showing a text of the data set
# (assets/texts/Main.texts.json), for panels that must follow a change made while they are closed.
LOCALES = ("en", "ar", "fr")
LOCALIZED_TEXTS = [
    # object id,                  path,     English,                      Arabic,                 French
    ("title",                     "rtl",    "SNORTLOCK",                  "سنورتلوك",             "SNORTLOCK"),
    ("laughedButtonLabel",        "arabic", "I LAUGHED",                  "ضحكت",                 "J'AI RI"),
    ("notLaughedButtonLabel",     "arabic", "NO LAUGH",                   "لم أضحك",              "PAS RI"),
    ("statsTitle",                "rtl",    "How everyone reacted",       "كيف تفاعل الجميع",     "Les réactions de tous"),
    ("rowLaughersLabel",          "rtl-",   "Laughed",                    "ضحكوا",                "Ont ri"),
    ("rowNotLaughersLabel",       "rtl-",   "Kept a straight face",       "حافظوا على جديتهم",    "Sont restés de marbre"),
    ("nextButtonLabel",           "arabic", "NEXT CLIP",                  "المقطع التالي",        "CLIP SUIVANT"),
    ("errorTitle",                "rtl",    "Oops!",                      "عذرا!",                "Oups !"),
    ("retryButtonLabel",          "arabic", "RETRY",                      "أعد المحاولة",         "RÉESSAYER"),
    ("leaderboardPanelTitle",     "key",    "panel_leaderboard_title"),
    ("leaderboardPanelCloseLabel", "key",   "panel_close"),
    ("achievementsPanelTitle",    "key",    "panel_achievements_title"),
    ("achievementsPanelCloseLabel", "key",  "panel_close"),
    ("loadingText",               "rtl",    "Getting the clips ready...", "جار تجهيز المقاطع...", "Préparation des clips..."),
]
def times_ar(n):
    """"times" after a number: plural from 3 to 10, singular from 11 on."""
    return "مرات" if 3 <= n <= 10 else "مرة"


# The rows of the game-services panels: English, then the other languages.
PANEL_TEXTS = {
    "leaderboard": {"Straight faces": {"ar": "وجوه جادة", "fr": "Visages impassibles"},
                    "Laughs": {"ar": "ضحكات", "fr": "Rires"},
                    "Shares": {"ar": "مشاركات", "fr": "Partages"}},
    "achievements": {"Locked": {"ar": "مقفل", "fr": "Verrouillé"}, "Unlocked": {"ar": "مفتوح", "fr": "Débloqué"},
                     **{f"Kept a straight face {n} times": {"ar": f"حافظت على جديتك {n} {times_ar(n)}",
                                                            "fr": f"Resté de marbre {n} fois"} for n in (5, 50, 100, 500, 1000)},
                     **{f"Laughed {n} times": {"ar": f"ضحكت {n} {times_ar(n)}", "fr": f"A ri {n} fois"}
                        for n in (5, 50, 100, 500, 1000)},
                     **{f"Shared {n} times": {"ar": f"شاركت {n} {times_ar(n)}", "fr": f"Partagé {n} fois"}
                        for n in (5, 50, 100, 500, 1000)}},
}
# Texts the game sets itself, shown by a right-to-left label so that Arabic arrives shaped.
CODE_SET_TEXTS = ["errorMessage", "shareToastText"]
# The notes of the share toast (where a share went, a page that could not be opened), by language.
NOTICE_TEXTS = {
    "Copied! Paste it anywhere to share.": {"ar": "تم النسخ! الصقه في أي مكان للمشاركة.",
                                            "fr": french("Copié ! Colle-le où tu veux pour partager.")},
    "Saved to the share outbox.": {"ar": "حُفظ في صندوق المشاركة.", "fr": "Enregistré dans la boîte de partage."},
    "The page could not be opened: no browser was found.": {
        "ar": "تعذر فتح الصفحة: لم يُعثر على متصفح.",
        "fr": french("La page n'a pas pu être ouverte : aucun navigateur trouvé.")},
}
LANGUAGE_NAMES = {"en": "English", "ar": "العربية", "fr": "Français"}
FLAGS = {"en": "generated/flags/GB.png", "ar": "generated/flags/SA.png", "fr": "generated/flags/FR.png"}
FONTS = {False: {"en": "generated/fonts/DejaVuSans.ttf", "ar": "generated/fonts/NotoNaskhArabic-Regular.ttf"},
         True: {"en": "generated/fonts/DejaVuSans-Bold.ttf", "ar": "generated/fonts/NotoNaskhArabic-Bold.ttf"}}
MIRRORED = {"Left": "Right", "Right": "Left"}


def find(oid):
    return next(o for o in objects if o["id"] == oid)


def text_component(o):
    return next(c for c in o["components"] if c["type"] == "Text")


def locals_of(en, ar, fr):
    return [{"key": key, "text": value} for key, value in zip(LOCALES, (en, ar, french(fr)))]


def right_to_left_label(o, mirror=True):
    """Turns the object's plain text into a right-to-left label with per-language styles."""
    label = text_component(o)
    label["type"] = "RtlTextLabel"
    fields = label["fields"]
    align = fields.get("alignment", "UpperLeft")
    bold = fields.get("fontStyle") == "Bold"
    styles = []
    for local in LOCALES:
        mirrored = align
        if local == "ar" and mirror:
            for side, other in MIRRORED.items():
                if align.endswith(side):
                    mirrored = align[:-len(side)] + other
        styles.append({"local": local, "OverrideAlignment": True, "alignment": mirrored,
                       "OverrideFontMaterial": True, "fontMaterial": FONTS[bold]["ar" if local == "ar" else "en"]})
    o["components"].append(comp("LocalizedStyle", localStyles=styles))


def translations(texts):
    return [{"language": local, "text": en, "translated": translated}
            for en, others in texts.items() for local, translated in others.items()]


def localize():
    # The title leaves room in the header for the language switch and the sound settings.
    title = find("title")
    title["components"][0]["fields"]["sizeDelta"] = [290, 120]
    text_component(title)["fields"]["fontSize"] = 42
    for oid, path, *texts in LOCALIZED_TEXTS:
        o = find(oid)
        if path == "key":
            right_to_left_label(o)
            o["components"].append(comp("LocalizedTextByKey", key=texts[0]))
            continue
        en, ar, fr = texts
        if path == "arabic":
            o["components"].append(comp("ArabicTextUGUI", text=en, tashkeel=True))  # «قيّم» keeps its shadda
            o["components"].append(comp("ArabicLocalization.LocalizedText", locals=locals_of(en, ar, fr)))
        else:
            right_to_left_label(o, mirror=path == "rtl")
            o["components"].append(comp("RTLTMProLocalization.LocalizedText", locals=locals_of(en, ar, fr)))
    for oid in CODE_SET_TEXTS:
        right_to_left_label(find(oid))

    # The language switch: the flag and name of the current language; a tap goes to the next.
    obj("languageButton", "Language Button", "header", components=[
        rect((1, 0.5), pivot=(1, 0.5), pos=(-6 - len(HEADER_BUTTONS) * HEADER_STEP, 0), size=(HEADER_BUTTON, HEADER_BUTTON)),
        image(PANEL, ROUNDED, raycast=True),
        comp("Button", targetGraphic={"object": "languageButton"}),
        comp("RTLTMProLocalization.LocalizationSwitcherButton", rTLTextMeshPro={"component": "languageName"},
             localizedText={"component": "languageNames"})])
    obj("languageFlag", "Language Flag", "languageButton", components=[
        rect(pos=(0, 14), size=(84, 56)), image(INK, FLAGS["en"]),
        comp("LocalizedImage", locals=[{"key": key, "sprite": FLAGS[key]} for key in LOCALES])])
    obj("languageNameLabel", "Language Name", "languageButton", components=[
        rect((0, 0), (1, 0), (0.5, 0), (0, 6), (0, 40)),
        comp("RtlTextLabel", "languageName", text=LANGUAGE_NAMES["en"], fontSize=22, color=MUTED, alignment="MiddleCenter"),
        comp("RTLTMProLocalization.LocalizedText", "languageNames",
             locals=[{"key": key, "text": LANGUAGE_NAMES[key]} for key in LOCALES])])

    # The game-services panels stand for the platform's own screens: their rows follow the
    # language through translations of their texts.
    for oid, texts in (("leaderboardPanel", PANEL_TEXTS["leaderboard"]), ("achievementsPanel", PANEL_TEXTS["achievements"])):
        panel = next(c for c in find(oid)["components"] if c["type"].endswith("Panel"))
        panel["fields"]["translations"] = translations(texts)
    notice = next(c for c in find("shareNotice")["components"] if c["type"] == "ShareConfirmation")
    notice["fields"]["translations"] = translations(NOTICE_TEXTS)
    obj("panelLanguage", "Panel Language", None, components=[comp("LocalizedEvents", locals=[
        {"key": local, "events": [call(oid, kind, "SetLanguage", local)
                                  for oid, kind in (("leaderboardPanel", "LeaderboardPanel"),
                                                    ("achievementsPanel", "AchievementsPanel"),
                                                    ("shareNotice", "ShareConfirmation"))]}
        for local in LOCALES])])

    # The chosen language for the whole run; the splash scene brings the same manager first.
    obj("localization", "Localization", None, components=[
        comp("LocalizationManager", defaultLocal="en", defaultLocalizedTextDataSet="texts/Main.texts.json")])


LOCALIZED_TEXTS.extend(BETWEEN_CLIPS_TEXTS)
LOCALIZED_TEXTS.extend(SETTINGS_TEXTS)
localize()
sound_in_play()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../assets/scenes/Main.scene.json")
    with open(out, "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
