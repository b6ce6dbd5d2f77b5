#!/usr/bin/env python3
"""Times whole commands in paired runs: each round runs every command once,
in an order that turns from round to round, so a busy moment of the machine
falls on all of them alike. Per command: the median wall time, the middle
half, the first command's time as a multiple of this one's (the median of
the per-round ratios), the median CPU time (user + system, of the command
and its children) and the first command's CPU time as a multiple of it.
On a busy machine the CPU times compare better than the wall times. Prints a Markdown table; writes every time as JSON.

Arguments as hyperfine takes them:
  paired.py NAME [-N] [--runs N] [--warmup N] [--prepare CMD]... [--cleanup CMD] (-n LABEL CMD)...
One --prepare applies to every command, or one per command in order. -N runs
the commands without a shell (split as a shell would); prepare and cleanup
always run in the shell.
"""
import json
import os
import shlex
import statistics
import subprocess
import sys
import time


def parse(argv):
    opts = {"name": argv[0], "shell": True, "runs": 30, "warmup": 2, "prepare": [], "cleanup": None, "commands": []}
    i = 1
    while i < len(argv):
        a = argv[i]
        if a == "-N":
            opts["shell"] = False
        elif a == "--runs":
            i += 1
            opts["runs"] = int(argv[i])
        elif a == "--warmup":
            i += 1
            opts["warmup"] = int(argv[i])
        elif a == "--prepare":
            i += 1
            opts["prepare"].append(argv[i])
        elif a == "--cleanup":
            i += 1
            opts["cleanup"] = argv[i]
        elif a == "-n":
            opts["commands"].append((argv[i + 1], argv[i + 2]))
            i += 2
        else:
            sys.exit(f"paired.py: unknown argument {a}")
        i += 1
    k = len(opts["commands"])
    if len(opts["prepare"]) not in (0, 1, k):
        sys.exit("paired.py: give one --prepare, or one per command")
    return opts


def timed(command, shell):
    """Runs one command, output thrown away; returns (wall s, CPU s)."""
    args = ["/bin/sh", "-c", command] if shell else shlex.split(command)
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawnp(args[0], args, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"paired.py: failed: {command}")
    return wall, usage.ru_utime + usage.ru_stime


def run(opts):
    commands = opts["commands"]
    k = len(commands)
    prepare = opts["prepare"] * k if len(opts["prepare"]) == 1 else opts["prepare"]
    wall = [[] for _ in commands]
    cpu = [[] for _ in commands]
    for r in range(opts["warmup"] + opts["runs"]):
        for j in range(k):
            c = (r + j) % k
            if prepare:
                subprocess.run(prepare[c], shell=True, check=True)
            w, u = timed(commands[c][1], opts["shell"])
            if r >= opts["warmup"]:
                wall[c].append(w)
                cpu[c].append(u)
            if opts["cleanup"]:
                subprocess.run(opts["cleanup"], shell=True, check=True)
    return wall, cpu


def report(opts, wall, cpu):
    name = opts["name"]
    for c, (label, command) in enumerate(opts["commands"]):
        ms = [t * 1000 for t in wall[c]]
        q = statistics.quantiles(ms, n=4) if len(ms) >= 4 else (min(ms), 0, max(ms))
        ratio = statistics.median(a / b for a, b in zip(wall[0], wall[c]))
        cpu_ratio = statistics.median(cpu[0]) / statistics.median(cpu[c]) if statistics.median(cpu[c]) else float("nan")
        print(f"| {name} | {label} | {statistics.median(ms):.2f} | {q[0]:.2f}–{q[2]:.2f} | {ratio:.2f}× "
              f"| {statistics.median(cpu[c]) * 1000:.2f} | {cpu_ratio:.2f}× |")


def main():
    opts = parse(sys.argv[1:])
    wall, cpu = run(opts)
    print("| benchmark | command | median ms | middle half ms | first ÷ this | CPU ms | first ÷ this, CPU |")
    print("|---|---|---:|---:|---:|---:|---:|")
    report(opts, wall, cpu)
    out = os.environ.get("BENCH_OUT")
    if out:
        with open(os.path.join(out, opts["name"] + ".json"), "w") as f:
            json.dump({"commands": [{"label": l, "command": c, "wall": w, "cpu": u}
                                    for (l, c), w, u in zip(opts["commands"], wall, cpu)]}, f)


if __name__ == "__main__":
    main()
