#!/usr/bin/env python3
"""Runs the benchmarks and prints every figure beside its target.

Called by bench/run-benchmarks.sh once the benchmark build exists and an X
display (Xvfb) is set in DISPLAY. Frame costs come from frame_bench (Google
Benchmark) as ratios to the floor measured in the same run; the process
figures come from process_probe and the game itself; the browser figures from
bench/browser-figures.sh. Writes the raw results and summary.md to the output
folder and prints the summary.

  figures.py BUILD_DIR OUT_DIR [--runs N] [--skip-browser]
"""
import argparse
import json
import os
import platform
import signal
import statistics
import subprocess
import sys
import time
from pathlib import Path

STATES = ["menu", "study", "choosing", "feedback", "level_complete", "game_complete", "guide"]
TARGET_FULL = 2.0  # a full frame costs at most this many floors
TARGET_UNCHANGED = 0.1  # an unchanged frame, likewise
TARGET_IDLE_CPU = 0.2  # percent of one core at the menu
TARGET_BROWSER_IDLE_CPU = 1.0  # percent of one core, the page's main thread
TARGET_REST_ACTION_MS = 100.0  # a page action queued without waking the resting game
TARGET_STARTUP_MS = 250.0
TARGET_STARTUP_RATIO = 1.3  # the first frame at most this many times the floor's
TARGET_RSS_MB = 80.0
TARGET_SLOW_DISK_ANSWER_MS = 100.0
TARGET_TRANSFER_MB = 0.7
TARGET_FIRST_STATE_MS = 500.0
TARGET_FPS, TARGET_FPS_TOLERANCE = 60.0, 0.3  # the frame clock's rate, empty loop
# A slow tablet's visit (bench/first-visit.sh): first state record after
# navigation start, a first visit and a second one with no network.
TARGET_FIRST_VISIT_MS, TARGET_SECOND_VISIT_MS = 3000.0, 1000.0
# The caregivers' page: from logging in until every player is listed, 50
# devices × 2,000 sessions in one database (bench/hub-page-bench.sh).
TARGET_HUB_LIST_MS = 1000.0
TARGET_LIGHTHOUSE = {"performance": 90, "accessibility": 100, "best_practices": 100, "seo": 100}
# A device's backlog of 2,000 rows on the facility's server (bench/hub-backlog.sh on
# the desktop, bench/hub-backlog-web.sh in the browser).
TARGET_HUB_BACKLOG_S = 30.0


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def spread(values, fmt="{:.2f}"):
    return f"{fmt.format(statistics.median(values))} ({fmt.format(min(values))}–{fmt.format(max(values))})"


# ----------------------------------------------------------------- frame costs

def frame_run(bench, out_file, repetitions):
    subprocess.run(
        [str(bench), f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.2",
         "--benchmark_format=json", f"--benchmark_out={out_file}", "--benchmark_out_format=json"],
        check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    data = json.loads(Path(out_file).read_text())
    times = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        times.setdefault(b["run_name"], []).append(b["cpu_time"])  # nanoseconds per frame
    return data["context"], times


def frame_ratios(times):
    """Each benchmark's repetitions as ratios to the median floor of the same run."""
    floor = statistics.median(times["floor"])
    return floor, {name: [t / floor for t in values] for name, values in times.items()}


# ------------------------------------------------------------- process figures

def first_frame_ms(command):
    """Milliseconds from starting the command to its first presented frame, and its output."""
    started = time.monotonic_ns()
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    presented = int(next(l.split()[1] for l in out.splitlines()
                         if l.startswith("first_frame_monotonic_ns")))
    return (presented - started) / 1e6, out


def startup_ms(probe, floor, runs):
    """The game's start-up and the floor's, run turn about so both see the same load."""
    game, bare = [], []
    for _ in range(runs):
        ms, out = first_frame_ms([str(probe), "startup"])
        game.append(ms)
        size = next(l.split()[1:] for l in out.splitlines() if l.startswith("window_size"))
        bare.append(first_frame_ms([str(floor)] + size)[0])
    return game, bare


def peak_rss_mb(probe):
    out = subprocess.run([str(probe), "play"], check=True, capture_output=True, text=True).stdout
    values = dict(line.split(maxsplit=1) for line in out.splitlines() if line.strip())
    return int(values["peak_rss_kb"]) / 1024.0, values


def cpu_ticks(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def idle_cpu_percent(game, seconds):
    """The real game idling at its menu on the X display: its share of one core."""
    proc = subprocess.Popen([str(game)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            cwd=str(game.parent))
    try:
        time.sleep(3.0)  # start-up and the first frames
        if proc.poll() is not None:
            raise RuntimeError("the game ended at its menu")
        hz = os.sysconf("SC_CLK_TCK")
        before, t0 = cpu_ticks(proc.pid), time.monotonic()
        time.sleep(seconds)
        after, t1 = cpu_ticks(proc.pid), time.monotonic()
        return 100.0 * (after - before) / hz / (t1 - t0)
    finally:
        proc.send_signal(signal.SIGTERM)  # SDL turns it into a quit request
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()


# ------------------------------------------------------------------- summary

def slow_disk_answers(root, build, game_dir, out):
    """Three answers of the real game with every fsync 200 ms slower
    (tests/e2e/desktop_slow_disk.sh): how long each took to show, and how
    long its feedback stayed, as the X server saw them."""
    shim = next(build.rglob("libslow_fsync.so"), None)
    timer, closer = game_dir / "press_timer", game_dir / "wm_close"
    if shim is None or not timer.exists():
        timer = next(build.rglob("press_timer"), None)
        closer = next(build.rglob("wm_close"), None)
    if shim is None or timer is None or closer is None:
        log("slow-disk tools not built: figure left out")
        return None
    log("answers with every fsync 200 ms slower ...")
    subprocess.run([str(root / "tests" / "e2e" / "desktop_slow_disk.sh"), str(game_dir / "kettavo"),
                    str(closer), str(out), str(shim), str(timer)],
                   capture_output=True, text=True, check=False)
    shown, held = [], []
    for f in sorted(out.glob("answer*.txt")):
        values = dict(line.split() for line in f.read_text().splitlines() if line.strip())
        if values.get("shown_ms", "").isdigit() and values.get("held_ms", "").isdigit():
            shown.append(float(values["shown_ms"]))
            held.append(float(values["held_ms"]))
    return {"shown": shown, "held": held} if shown else None


def verdict(ok):
    return "met" if ok else "**missed**"


def first_visit_lines(root, out):
    """A throttled tablet's first and second visit and Lighthouse's scores, for
    this tree's site and, when KETTAVO_BENCH_BEFORE_SITE names another built
    site (e.g. main's), for that one beside it."""
    log("browser build on a throttled tablet: first and second visit, Lighthouse ...")
    site = root / "build-web" / "site"
    sites = [f"this={site}"]
    before = os.environ.get("KETTAVO_BENCH_BEFORE_SITE")
    if before:
        sites.insert(0, f"before={before}")
    text = subprocess.run([str(root / "bench" / "first-visit.sh")] + sites, check=True,
                          capture_output=True, text=True).stdout
    (out / "first-visit.json").write_text(text)
    figures = json.loads(text)
    names = list(figures)
    lines = ["\n### Browser build on a slow tablet (150 ms, 1.6 Mbit/s, 4 × CPU, 1024 × 768 touch)\n",
             "| figure | " + " | ".join(names) + " | target |",
             "|---|" + "---|" * len(names) + "---|"]

    def spread_of(f, key, fmt="{:.0f}"):
        v = f[key]
        return "–" if v is None else f"{fmt.format(v['median'])} ({fmt.format(v['min'])}–{fmt.format(v['max'])})"

    rows = [("first visit: playable (first state record), ms", "first", "playable", f"≤ {TARGET_FIRST_VISIT_MS:.0f}"),
            ("first visit: menu card shown, ms", "first", "menuCard", ""),
            ("first visit: first contentful paint, ms", "first", "fcp", ""),
            ("first visit: bytes before playable", "first", "bytes", ""),
            ("second visit, no network: playable, ms", "second", "playable", f"≤ {TARGET_SECOND_VISIT_MS:.0f}"),
            ("first visit: main thread blocked past 50 ms a task, before playable, ms", "first", "blocking", ""),
            ("second visit: the same, ms", "second", "blocking", ""),
            ("second visit: longest main-thread task before playable, ms", "second", "longestTask", "")]
    for label, visit, key, target in rows:
        lines.append(f"| {label}, median (min–max) | " +
                     " | ".join(spread_of(figures[n][visit], key) for n in names) + f" | {target} |")
    lines.append("| layout shift (CLS), first / second visit, worst | " +
                 " | ".join(f"{figures[n]['first']['cls']['max']:.3f} / {figures[n]['second']['cls']['max']:.3f}"
                            for n in names) + " | 0 |")
    for key, target in TARGET_LIGHTHOUSE.items():
        cells = []
        for n in names:
            lh = figures[n]["lighthouse"]
            cells.append("–" if not lh else f"{lh['median'][key]:.0f} ({', '.join(str(r[key]) for r in lh['runs'])})")
        lines.append(f"| Lighthouse mobile {key.replace('_', ' ')}, median (runs) | " + " | ".join(cells) +
                     f" | ≥ {target} |")
    lines.append("| load average during the runs (start–end) | " +
                 " | ".join(", ".join(f"{l['start']}–{l['end']}" for l in figures[n]["load"]) for n in names) +
                 " | |")
    return lines


def hub_page_lines(root, out):
    """The caregivers' page at a large facility's scale (bench/hub-page-bench.sh)."""
    log("caregivers' page: 50 devices x 2,000 sessions in pouchdb-server, login to the list ...")
    text = subprocess.run([str(root / "bench" / "hub-page-bench.sh")], check=True,
                          capture_output=True, text=True).stdout
    (out / "hub-page.json").write_text(text)
    figures = json.loads(text)
    times = figures["login_to_list_ms"]
    return ["\n### Caregivers' page (hub.html, headless Chromium, pouchdb-server in memory on 127.0.0.1)\n",
            "| figure | measured | target | |",
            "|---|---|---|---|",
            f"| login pressed to all {figures['players_listed']} players listed, "
            f"{figures['devices']} devices × {figures['sessions_per_device']:,} sessions "
            f"({figures['documents']:,} documents), median (min–max) of {len(times['runs'])} | "
            f"{times['median']:.0f} ms ({times['min']:.0f}–{times['max']:.0f}) | "
            f"≤ {TARGET_HUB_LIST_MS:.0f} ms | {verdict(times['median'] <= TARGET_HUB_LIST_MS)} |",
            f"| (not timed: bulk load {figures['load_ms'] / 1000:.0f} s; the views' indexes built "
            f"before the runs, as CouchDB keeps them current, {figures['index_ms'] / 1000:.0f} s) | | | |"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", type=Path)
    ap.add_argument("out", type=Path)
    ap.add_argument("--runs", type=int, default=2, help="frame benchmark runs")
    ap.add_argument("--repetitions", type=int, default=5)
    ap.add_argument("--skip-browser", action="store_true")
    args = ap.parse_args()
    game_dir = args.build.resolve() / "kettavo"
    args.out.mkdir(parents=True, exist_ok=True)
    root = Path(__file__).resolve().parent.parent

    lines = []
    context = None
    for run in range(1, args.runs + 1):
        run_met = True
        log(f"frame benchmarks, run {run} of {args.runs} ...")
        context, times = frame_run(game_dir / "frame_bench", args.out / f"frames-{run}.json",
                                   args.repetitions)
        floor, ratios = frame_ratios(times)
        lines.append(f"\n### Frame costs, run {run}\n")
        lines.append(f"Floor: {statistics.median(times['floor']) / 1000:.0f} µs CPU per frame "
                     f"(fill 1440 × 900 with the background and present it).\n")
        lines.append("| state | full frame / floor | from scratch / floor | unchanged / floor |")
        lines.append("|---|---|---|---|")
        for s in STATES:
            full, scratch, same = (ratios[f"{k}/{s}"] for k in ("full", "scratch", "unchanged"))
            ok = (statistics.median(full) <= TARGET_FULL and
                  statistics.median(same) <= TARGET_UNCHANGED)
            run_met &= ok
            lines.append(f"| {s} | {spread(full)} | {spread(scratch)} | "
                         f"{spread(same, '{:.4f}')} |")
        lines.append(f"\nMedian (min–max) over {args.repetitions} repetitions. Targets: full "
                     f"≤ {TARGET_FULL} × floor, unchanged ≤ {TARGET_UNCHANGED} × floor: "
                     f"{verdict(run_met)} in this run (by the medians). \"From scratch\" "
                     "is the same frame drawn with nothing kept between frames, as before.")

    log("start-up to the first presented frame ...")
    starts, floors = startup_ms(game_dir / "process_probe", game_dir / "startup_floor", 9)
    ratio = statistics.median(starts) / statistics.median(floors)
    log("peak memory over a 100-question game ...")
    rss, play = peak_rss_mb(game_dir / "process_probe")
    log("idle CPU at the menu (10 s) ...")
    idle = idle_cpu_percent(game_dir / "kettavo", 10.0)
    log("frame clock rate over 600 empty frames (10 s) ...")
    out = subprocess.run([str(game_dir / "frame_rate_probe"), "600"], check=True,
                         capture_output=True, text=True).stdout
    fps = float(dict(line.split(maxsplit=1) for line in out.splitlines())["fps"])
    slow = slow_disk_answers(root, args.build.resolve(), game_dir, args.out / "slow-disk")
    lines.append("\n### Desktop process (under Xvfb)\n")
    lines.append("| figure | measured | target | |")
    lines.append("|---|---|---|---|")
    lines.append(f"| idle at the menu, share of one core | {idle:.2f} % | ≤ {TARGET_IDLE_CPU} % | "
                 f"{verdict(idle <= TARGET_IDLE_CPU)} |")
    lines.append(f"| frame clock, 600 frames of an empty loop | {fps:.2f} fps | "
                 f"{TARGET_FPS:.1f} ± {TARGET_FPS_TOLERANCE} fps | "
                 f"{verdict(abs(fps - TARGET_FPS) <= TARGET_FPS_TOLERANCE)} |")
    lines.append(f"| start-up to first presented frame, median (min–max) of {len(starts)} | "
                 f"{spread(starts, '{:.0f}')} ms | ≤ {TARGET_STARTUP_MS:.0f} ms | "
                 f"{verdict(statistics.median(starts) <= TARGET_STARTUP_MS)} |")
    lines.append(f"| start-up floor (a bare SDL window, one background frame), same runs | "
                 f"{spread(floors, '{:.0f}')} ms | | |")
    lines.append(f"| start-up / floor, by the medians | {ratio:.2f} × | "
                 f"≤ {TARGET_STARTUP_RATIO} × | {verdict(ratio <= TARGET_STARTUP_RATIO)} |")
    if slow:
        lines.append(f"| answer on screen after the press, every fsync 200 ms slower: median "
                     f"(max) of {len(slow['shown'])} | {statistics.median(slow['shown']):.0f} ms "
                     f"({max(slow['shown']):.0f}) | ≤ {TARGET_SLOW_DISK_ANSWER_MS:.0f} ms | "
                     f"{verdict(max(slow['shown']) <= TARGET_SLOW_DISK_ANSWER_MS)} |")
        lines.append(f"| its feedback on screen, same answers (72 frames: 1200 ms) | "
                     f"{spread(slow['held'], '{:.0f}')} ms | 1200 ms | "
                     f"{verdict(all(abs(h - 1200) <= 100 for h in slow['held']))} |")
    lines.append(f"| peak resident memory, 100 questions ({play['session_rows']} session row, "
                 f"{play['frames_drawn']} frames drawn, {play['frames_skipped']} skipped) | "
                 f"{rss:.1f} MB | ≤ {TARGET_RSS_MB:.0f} MB | {verdict(rss <= TARGET_RSS_MB)} |")

    backlog_probe = game_dir / "hub_backlog"
    if backlog_probe.exists():
        log("facility server: a backlog of 2,000 rows ...")
        out = subprocess.run([str(root / "bench" / "hub-backlog.sh"), str(backlog_probe), "2000"],
                             check=True, capture_output=True, text=True).stdout
        (args.out / "hub-backlog.json").write_text(out)
        backlog = json.loads(out)
        lines.append("\n### Facility server (pouchdb-server on 127.0.0.1, databases on disk)\n")
        lines.append("| figure | measured | target | |")
        lines.append("|---|---|---|---|")
        lines.append(f"| a device's backlog of {backlog['rows']} rows on the server "
                     f"({backlog['rounds']} round, batches of 250) | {backlog['seconds']:.1f} s | "
                     f"≤ {TARGET_HUB_BACKLOG_S:.0f} s | "
                     f"{verdict(backlog['waiting'] == 0 and backlog['seconds'] <= TARGET_HUB_BACKLOG_S)} |")

    if not args.skip_browser:
        log("browser build: transfer size and first setState ...")
        out = subprocess.run([str(root / "bench" / "browser-figures.sh")], check=True,
                             capture_output=True, text=True).stdout
        (args.out / "browser.json").write_text(out)
        web = json.loads(out)
        total_mb = web["transfer"]["total_gzip"] / 1e6
        first = web["first_set_state_ms"]
        lines.append("\n### Browser build (headless Chromium, 127.0.0.1)\n")
        lines.append("| figure | measured | target | |")
        lines.append("|---|---|---|---|")
        files = ", ".join(f"{name} {f['gzip'] / 1e3:.0f} kB"
                          for name, f in sorted(web["transfer"]["files"].items()))
        lines.append(f"| transfer, gzip -9 ({files}) | {total_mb:.2f} MB | "
                     f"≤ {TARGET_TRANSFER_MB} MB | {verdict(total_mb <= TARGET_TRANSFER_MB)} |")
        lines.append(f"| navigation to first setState, median (min–max) of "
                     f"{len(first['runs'])} | {first['median']:.0f} ms "
                     f"({first['min']:.0f}–{first['max']:.0f}) | ≤ {TARGET_FIRST_STATE_MS:.0f} ms | "
                     f"{verdict(first['median'] <= TARGET_FIRST_STATE_MS)} |")
        for screen, share in web["idle_cpu_percent"].items():
            lines.append(f"| idle page thread, {screen}, share of one core (10 s) | {share:.2f} % | "
                         f"≤ {TARGET_BROWSER_IDLE_CPU} % | "
                         f"{verdict(share <= TARGET_BROWSER_IDLE_CPU)} |")
        rest = web["rest_action_ms"]
        lines.append(f"| action queued from a timer at rest, its screen shown after: median (max) of "
                     f"{len(rest['runs'])} | {rest['median']:.0f} ms ({rest['max']:.0f}) | "
                     f"≤ {TARGET_REST_ACTION_MS:.0f} ms | {verdict(rest['max'] <= TARGET_REST_ACTION_MS)} |")
        log("browser build: a backlog of 2,000 rows to the facility's server ...")
        out = subprocess.run([str(root / "bench" / "hub-backlog-web.sh")], check=True,
                             capture_output=True, text=True).stdout
        (args.out / "hub-backlog-web.json").write_text(out)
        backlog = json.loads(out)
        lines.append(f"| a browser's backlog of {backlog['rows']} rows on the facility's server "
                     f"(pouchdb-server, loopback), from the page's load | {backlog['seconds']:.1f} s | "
                     f"≤ {TARGET_HUB_BACKLOG_S:.0f} s | {verdict(backlog['seconds'] <= TARGET_HUB_BACKLOG_S)} |")

    if not args.skip_browser:
        lines += first_visit_lines(root, args.out)
        lines += hub_page_lines(root, args.out)

    cpu = context.get("num_cpus"), context.get("mhz_per_cpu")
    header = [f"## Benchmark results ({time.strftime('%Y-%m-%d')})\n",
              f"Machine: {platform.processor() or platform.machine()}, {cpu[0]} CPUs at "
              f"{cpu[1]} MHz, {platform.system()} {platform.release()}; load average at the "
              f"start {os.getloadavg()[0]:.2f}. Build: {context.get('library_build_type', '?')} "
              "benchmark library, game built RelWithDebInfo. CPU time per frame."]
    summary = "\n".join(header + lines) + "\n"
    (args.out / "summary.md").write_text(summary)
    print(summary)


if __name__ == "__main__":
    main()
