#!/usr/bin/env python3
"""Kills the real zelbrin program with SIGKILL at random moments of headless play and checks the
save after every kill.

Each lane is one data folder played again and again: its first run starts from a fresh save,
a fully equipped one or a fresh one with a large purse (so that the autopilot's visits to the
upgrade screen buy something), at a stage where stages are cleared, games are lost or bosses
fought; later runs go on from whatever the save holds, entering its stage's battle at once. After each kill:

- the save passes PRAGMA integrity_check and holds exactly one row in each table;
- nothing already written is lost: top stage, boss record, part, skill, shop and item levels
  never go down, and the balance never drops unless a level rose (a purchase) or the save owns
  the in-battle shop, which sells for coins;
- a boot of the program on that folder logs no damaged save or preferences and leaves no
  temporary file of the preferences behind.

The seed is printed; ZELBRIN_CRASH_SEED repeats the same kill moments and plans."""

import argparse
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

# The kinds of start a lane can have, and the stages where they begin.
STARTS = [
    ("fresh", 1), ("fresh", 3), ("fresh", 5),
    ("equipped", 4), ("equipped", 10), ("equipped", 50),
    ("rich", 2), ("rich", 40),
]
RICH_COINS = 2_000_000
# What a boot says when it finds its storage damaged.
DAMAGE = ("is damaged", "malformed", "not a database", "open database failed", "create table failed",
          "Insert Error", "rolled back")


def read_save(path):
    """(integrity, rows per table, progress) of the save file, or None when there is none yet."""
    if not os.path.exists(path):
        return None
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    try:
        integrity = db.execute("pragma integrity_check").fetchone()[0]
        tables = {t for (t,) in db.execute("select name from sqlite_master where type = 'table'")}
        rows = {t: db.execute(f"select count(*) from {t}").fetchone()[0]
                for t in ("UserTable", "CharacterTable", "UpgradeTable") if t in tables}
        progress = {}
        if rows.get("UserTable") == 1:
            top, now, coin, boss = db.execute("select top_stage, now_stage, coin, boss from UserTable").fetchone()
            progress.update(top_stage=top, now_stage=now, coin=coin, boss=boss)
        if rows.get("CharacterTable") == 1:
            cols = db.execute("select front, middle, back, skill_1, skill_2, skill_3, skill_4 "
                              "from CharacterTable").fetchone()
            progress["levels_character"] = list(cols)
        if rows.get("UpgradeTable") == 1:
            cols = db.execute("select * from UpgradeTable").fetchone()
            progress["levels_upgrade"] = list(cols[1:])
        return integrity, rows, progress
    finally:
        db.close()


def lost(before, after):
    """What of `before` is missing from `after`, as a text, or ''."""
    if not before:
        return ""
    problems = []
    for key in ("top_stage", "boss"):
        if key in before and after.get(key, -1) < before[key]:
            problems.append(f"{key} {before[key]} -> {after.get(key)}")
    rose = False
    for key in ("levels_character", "levels_upgrade"):
        if key not in before:
            continue
        a, b = before[key], after.get(key, [])
        if len(a) != len(b) or any(y < x for x, y in zip(a, b)):
            problems.append(f"{key} {a} -> {b}")
        rose = rose or any(y > x for x, y in zip(a, b))
    # Coins are spent on upgrades and, with the in-battle shop owned, on the shop's items.
    shop = before.get("levels_upgrade", [0])[0] == 1
    if "coin" in before and not rose and not shop and after.get("coin", -1) < before["coin"]:
        problems.append(f"coin {before['coin']} -> {after.get('coin')} without a purchase")
    return "; ".join(problems)


class Lane:
    def __init__(self, program, root, number, rng, kills):
        self.program = program
        self.folder = os.path.join(root, f"lane{number}")
        self.rng = rng
        self.kills_left = kills
        self.start, self.stage = STARTS[number % len(STARTS)]
        self.progress = None
        self.runs = 0
        self.failures = []
        self.kills_in_write = 0  # kills that left a journal or an unmerged log for the next boot
        self.changed = 0         # kills after which the save held more than before
        self.started = False     # the first run's start is in the save

    def first_run_arguments(self):
        return ["--equipped"] if self.start == "equipped" else []

    def prepare_rich(self):
        """A fresh save with a large purse: booted once, then given the coins."""
        subprocess.run([self.program, "--headless", "--data-dir", self.folder, "--frames", "1"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        db = sqlite3.connect(os.path.join(self.folder, "save.sqlite"))
        db.execute("update UserTable set coin = ?", (RICH_COINS,))
        db.commit()
        db.close()

    def play_and_kill(self):
        args = [self.program, "--headless", "--autopilot", "--data-dir", self.folder,
                "--seed", str(self.rng.randrange(1, 2**31)), "--seconds", "600"]
        if not self.started:
            if self.start == "rich" and self.progress is None:
                self.prepare_rich()
                self.progress = read_save(os.path.join(self.folder, "save.sqlite"))[2]
            args += self.first_run_arguments()
        # Straight into the battle of the stage the save holds, as the title's start would.
        stage = (self.progress or {}).get("now_stage") if self.started else None
        args += ["--stage", str(stage or self.stage)]
        delay = self.rng.uniform(0.02, 3.0)
        process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        if process.poll() is None:
            process.send_signal(signal.SIGKILL)
        process.wait()
        self.runs += 1
        save = os.path.join(self.folder, "save.sqlite")
        if os.path.exists(save + "-journal") or (os.path.exists(save + "-wal") and os.path.getsize(save + "-wal") > 0):
            self.kills_in_write += 1

    def check(self):
        save = os.path.join(self.folder, "save.sqlite")
        where = f"{self.folder} after kill {self.runs}"
        if not os.path.exists(save):
            return  # killed before the boot made the save: nothing was written yet
        self.started = True
        # A killed write's journal or log is taken up by the next opener: the boot opens it
        # first, as the game would, and only then is the file read.
        boot = subprocess.run([self.program, "--headless", "--data-dir", self.folder, "--frames", "1"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False)
        said = [line for line in boot.stderr.splitlines() if any(d in line for d in DAMAGE)]
        if boot.returncode != 0:
            self.failures.append(f"{where}: the next boot exited {boot.returncode}")
        if said:
            self.failures.append(f"{where}: the next boot logged {said[:3]}")
        stale = [n for n in os.listdir(self.folder) if n.startswith(".preferences.txt.tmp")]
        if stale:
            self.failures.append(f"{where}: temporary files left after the next boot: {stale}")
        integrity, rows, progress = read_save(save)
        if integrity != "ok":
            self.failures.append(f"{where}: integrity_check says {integrity}")
        if rows != {"UserTable": 1, "CharacterTable": 1, "UpgradeTable": 1}:
            self.failures.append(f"{where}: rows per table {rows}")
        if self.progress and progress != self.progress:
            self.changed += 1
        missing = lost(self.progress, progress)
        if missing:
            self.failures.append(f"{where}: progress lost: {missing}")
        self.progress = progress

    def run(self):
        try:
            while self.kills_left > 0 and not self.failures:
                self.play_and_kill()
                self.kills_left -= 1
                self.check()
        except Exception as error:  # a save the checks cannot even read is a failure too
            self.failures.append(f"{self.folder} after kill {self.runs}: {error!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--kills", type=int, default=300)
    parser.add_argument("--lanes", type=int, default=min(8, os.cpu_count() or 2))
    args = parser.parse_args()
    seed = int(os.environ.get("ZELBRIN_CRASH_SEED") or random.SystemRandom().randrange(2**32))
    print(f"crash-game: {args.kills} kills in {args.lanes} lanes, seed {seed} (ZELBRIN_CRASH_SEED={seed} repeats it)",
          flush=True)
    master = random.Random(seed)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="zelbrin-crash-game-") as root:
        share, extra = divmod(args.kills, args.lanes)
        lanes = [Lane(args.program, root, i, random.Random(master.randrange(2**63)), share + (i < extra))
                 for i in range(args.lanes)]
        threads = [threading.Thread(target=lane.run) for lane in lanes]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        failures = [f for lane in lanes for f in lane.failures]
        kills = sum(lane.runs for lane in lanes)
        in_write = sum(lane.kills_in_write for lane in lanes)
        changed = sum(lane.changed for lane in lanes)
        tops = {f"{lane.start}@{lane.stage}": (lane.progress or {}).get("top_stage") for lane in lanes}
    print(f"crash-game: {kills} kills in {time.monotonic() - started:.0f} s; {changed} after progress was "
          f"written, {in_write} leaving a journal or unmerged log for the next boot; top stages by lane: {tops}")
    if failures:
        for f in failures:
            print("crash-game: FAILED " + f, file=sys.stderr)
        return 1
    print("crash-game: every save whole, one row per table, no progress lost, no damage at the next boot")
    return 0


if __name__ == "__main__":
    sys.exit(main())
