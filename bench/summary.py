#!/usr/bin/env python3
"""Prints the medians of hyperfine JSON results as a Markdown table: per
command the median, the spread (lowest and highest run, and the middle
half), and the median of the first command as a multiple of each other
command's median.

usage: summary.py RESULT.json...
"""
import json
import statistics
import sys


def quartiles(times):
    if len(times) < 4:
        return min(times), max(times)
    q = statistics.quantiles(times, n=4)
    return q[0], q[2]


def main():
    print("| benchmark | command | median ms | min–max ms | middle half ms | first ÷ this |")
    print("|---|---|---:|---:|---:|---:|")
    for path in sys.argv[1:]:
        with open(path) as f:
            results = json.load(f)["results"]
        name = path.rsplit("/", 1)[-1].removesuffix(".json")
        first = statistics.median(results[0]["times"])
        for r in results:
            times = [t * 1000 for t in r["times"]]
            median = statistics.median(times)
            low, high = quartiles(times)
            ratio = first * 1000 / median if median else float("nan")
            print(f"| {name} | {r['command']} | {median:.2f} | {min(times):.2f}–{max(times):.2f} "
                  f"| {low:.2f}–{high:.2f} | {ratio:.2f}× |")


if __name__ == "__main__":
    main()
