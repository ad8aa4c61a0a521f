#!/usr/bin/env python3
"""The soak: many stages back to back under the sanitizers, looking for what only long play shows.

Plays headless runs of the sanitizer build of `zelbrin` one after another, each from a fresh save
(some fully equipped, some with the starting ship), starting at stages spread from 1 to 400 and
with different seeds, until the stages played reach the number asked for. Every run carries
--soak-check, so the program itself fails on engine objects left behind by a scene that is gone,
objects piling up from battle to battle, or a game that stops advancing. A run fails on that, on
any sanitizer report, or on any other non-zero exit. The stages played are counted from the
reports' events.

    tools/soak/soak.py --program build-asan/desktop/zelbrin [--stages 200] [--out DIR]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The runs in turn: (first stage, fully equipped, the autopilot plays, the ship can die, stages
# wanted). The autopilot plays the early and middle stages, deaths and menus included; it plans
# every frame, which under the sanitizers costs several times the battle itself, so the far stages
# (100 to 400, where its dodging matters least for what the soak looks for) are played by an
# invincible ship that the soak's own finger leads out through the door.
RUNS = [
    (1, False, True, True, 3),
    (5, True, False, False, 9),
    (148, False, False, False, 12),
    (23, False, True, False, 4),
    (200, True, False, False, 12),
    (50, True, True, True, 4),
    (260, False, True, True, 2),  # too hard for the starting ship: game overs and the menus after them
    (250, False, False, False, 12),
    (100, True, False, False, 12),
    (2, True, True, False, 4),
    (299, True, False, False, 12),
    (10, False, True, True, 4),
    (350, False, False, False, 12),
    (395, True, False, False, 6),
    (175, False, False, False, 12),
    (60, False, True, False, 4),
    (320, True, False, False, 12),
    (400, False, False, False, 1),
]
LAST_STAGE = 400
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")
SOAK_EXIT = 3  # the program's exit code when its soak check failed


def sanitizer_env():
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1"
    env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1"
    env["LSAN_OPTIONS"] = "report_objects=1"
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    return env


def has_autopilot(program, scratch):
    """The autopilot is there when a run with it says so in its report."""
    data = tempfile.mkdtemp(dir=scratch)
    report = os.path.join(scratch, "probe.json")
    done = subprocess.run([program, "--headless", "--autopilot", "--frames", "2", "--seed", "1",
                           "--data-dir", data, "--report", report],
                          env=sanitizer_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0 or not os.path.exists(report):
        return False
    with open(report) as f:
        return "autopilot" in json.load(f)


def plan(index, stages_left, autopilot):
    """The index-th run: where it starts, how it is equipped, who plays, and how long it may take."""
    start, equipped, piloted, mortal, want = RUNS[index % len(RUNS)]
    piloted = piloted and autopilot
    # Without the autopilot nothing would take the ship past a game over.
    invincible = not (piloted and mortal)
    want = max(1, min(stages_left, want, LAST_STAGE + 1 - start))
    if invincible:
        # A stage lasts its clock (20 s growing to a minute) and the way out; a boss can take two
        # minutes more to fall to the starting ship, one to a fully equipped one. A run that ends
        # in the middle of a stage is no fault: the stages are counted as they begin.
        boss = 60 if equipped else 150
        seconds = sum(min((s // 2) + 20, 60) + (boss if s % 5 == 0 else 8) for s in range(start, start + want))
    else:
        seconds = 40 * want  # deaths and retries: the run plays for a while wherever it gets
    args = ["--stage", str(start), "--seconds", str(seconds)]
    if equipped:
        args.append("--equipped")
    if invincible:
        args.append("--invincible")
    if piloted:
        args.append("--autopilot")
    return {"start": start, "equipped": equipped, "invincible": invincible, "piloted": piloted, "want": want,
            "args": args}


def run_one(program, index, run_plan, seed, out):
    data = tempfile.mkdtemp(prefix=f"run{index:03d}-", dir=out)
    report_path = os.path.join(out, f"run{index:03d}.json")
    log_path = os.path.join(out, f"run{index:03d}.log")
    cmd = [program, "--headless", "--soak-check", "--seed", str(seed), "--data-dir", data,
           "--report", report_path] + run_plan["args"]
    began = time.monotonic()
    with open(log_path, "w") as log:
        done = subprocess.run(cmd, env=sanitizer_env(), stdout=log, stderr=subprocess.STDOUT)
    wall = time.monotonic() - began
    shutil.rmtree(data, ignore_errors=True)
    with open(log_path, errors="replace") as f:
        log_text = f.read()
    report = None
    if os.path.exists(report_path):
        with open(report_path) as f:
            report = json.load(f)
    result = {"index": index, "cmd": cmd, "rc": done.returncode, "wall": wall, "log": log_path,
              "report": report, "failure": None}
    marks = [m for m in SANITIZER_MARKS if m in log_text]
    soak = (report or {}).get("soak") or {}
    if marks:
        first = next(line for line in log_text.splitlines() if any(m in line for m in marks))
        result["failure"] = f"sanitizer: {first.strip()}"
    elif done.returncode == SOAK_EXIT and soak.get("failure"):
        result["failure"] = f"soak check: {soak['failure']}"
    elif done.returncode != 0:
        result["failure"] = f"exit code {done.returncode}"
    elif report is None:
        result["failure"] = "no report written"
    elif not soak:
        result["failure"] = "the report has no soak section"
    return result


def played(report):
    """(stages begun, boss fights begun, highest stage, stages cleared, deaths) from the events."""
    starts = [e.get("detail", 0) for e in report["events"] if e["name"] == "StartGame"]
    cleared = sum(1 for e in report["events"] if e["name"] == "stage cleared")
    return (len(starts), sum(1 for s in starts if s % 5 == 0), max(starts, default=0), cleared,
            report.get("deaths", 0))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the zelbrin program of the sanitizer build")
    parser.add_argument("--stages", type=int, default=200, help="stages to play in all (default 200)")
    parser.add_argument("--seed", type=int, default=20261222, help="the first run's seed; each run adds its index")
    parser.add_argument("--out", help="where the runs' reports and logs go (default: a folder beside the program)")
    opts = parser.parse_args()
    if opts.stages < 1:
        parser.error("--stages wants at least 1")
    program = os.path.abspath(opts.program)
    if not os.access(program, os.X_OK):
        parser.error(f"no program at {program}")
    out = os.path.abspath(opts.out or os.path.join(os.path.dirname(os.path.dirname(program)), "soak"))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)

    autopilot = has_autopilot(program, out)
    print(f"soak: {opts.stages} stages with {'the autopilot' if autopilot else 'the soak finger (no autopilot)'};"
          f" reports and logs in {out}", flush=True)
    began = time.monotonic()
    totals = {"runs": 0, "stages": 0, "boss": 0, "highest": 0, "cleared": 0, "deaths": 0, "frames": 0,
              "peak_live": 0, "peak_rss_kb": 0}
    failures = []
    index = 0
    while totals["stages"] < opts.stages:
        run_plan = plan(index, opts.stages - totals["stages"], autopilot)
        result = run_one(program, index, run_plan, opts.seed + index, out)
        totals["runs"] += 1
        report = result["report"]
        line = (f"soak: run {index + 1}: stage {run_plan['start']}, {'equipped' if run_plan['equipped'] else 'fresh save'}"
                f"{', invincible' if run_plan['invincible'] else ''}{', autopilot' if run_plan['piloted'] else ', finger'}, seed {opts.seed + index}: ")
        if report:
            stages, boss, highest, cleared, deaths = played(report)
            totals["stages"] += stages
            totals["boss"] += boss
            totals["highest"] = max(totals["highest"], highest)
            totals["cleared"] += cleared
            totals["deaths"] += deaths
            totals["frames"] += report["frames"]
            totals["peak_live"] = max(totals["peak_live"], (report.get("soak") or {}).get("peak_live", 0))
            totals["peak_rss_kb"] = max(totals["peak_rss_kb"], report.get("peak_rss_kb", 0))
            line += f"{stages} stages ({boss} boss), {report['frames']} frames, {result['wall']:.1f} s"
            if stages == 0 and not result["failure"]:
                result["failure"] = "no stage began"
        else:
            line += f"{result['wall']:.1f} s"
        if result["failure"]:
            line += f"\n      FAILED: {result['failure']}\n      again: {' '.join(result['cmd'])}\n      log: {result['log']}"
            failures.append(result)
        print(line, flush=True)
        index += 1
        if failures:
            break  # the first fault is the one to look at; the rest may follow from it

    wall = time.monotonic() - began
    # A battle begun again after a game over counts as another stage played.
    print(f"soak: {totals['runs']} runs, {totals['stages']} stages played ({totals['boss']} boss fights, "
          f"{totals['cleared']} cleared, {totals['deaths']} game overs), highest stage {totals['highest']}, "
          f"{totals['frames']} frames ({totals['frames'] / 60 / 60:.1f} min of play), {wall:.0f} s, "
          f"peak {totals['peak_live']} live engine objects, peak memory {totals['peak_rss_kb'] // 1024} MB",
          flush=True)
    with open(os.path.join(out, "summary.json"), "w") as f:
        json.dump({**totals, "wall_seconds": round(wall, 1), "failures": [r["failure"] for r in failures]}, f,
                  indent=2)
    if failures:
        print(f"soak: FAILED: {failures[0]['failure']}", file=sys.stderr)
        return 1
    print("soak: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
