#!/usr/bin/env python3
"""Tactics test: plays each EPD position's first move with the engine over xboard at a fixed
time a move (st) and counts the positions where it picks one of the best moves (bm, in
coordinate notation).

    tools/tactics.py ENGINE [ARGS...] --epd FILE [--seconds 1] [-j 4] [--dir DIR]
"""
import argparse
import concurrent.futures
import os
import queue
import subprocess
import tempfile
import threading


def read_positions(path):
    positions = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            fields = line.split()
            fen = " ".join(fields[:4]) + " 0 1"
            rest = " ".join(fields[4:])
            best = []
            for op in rest.split(";"):
                op = op.strip()
                if op.startswith("bm "):
                    best = op[3:].split()
            ident = ""
            if 'id "' in rest:
                ident = rest.split('id "', 1)[1].split('"', 1)[0]
            positions.append((fen, best, ident))
    return positions


class Engine:
    def __init__(self, command, workdir):
        self.p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1, cwd=workdir)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.send("xboard")
        self.send("protover 2")

    def _read(self):
        for line in self.p.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()

    def move(self, fen, seconds):
        self.send("new")
        self.send("force")
        self.send("setboard " + fen)
        self.send("st %d" % seconds)
        self.send("go")
        while True:
            line = self.lines.get(timeout=seconds * 20 + 30)
            if line is None:
                return None
            if line.startswith("move "):
                return line[5:].strip()

    def close(self):
        try:
            self.send("quit")
            self.p.wait(timeout=10)
        except Exception:
            self.p.kill()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("engine", nargs=argparse.REMAINDER)
    ap.add_argument("--epd", required=True)
    ap.add_argument("--seconds", type=int, default=1)
    ap.add_argument("-j", type=int, default=4)
    ap.add_argument("--dir", default=None, help="working directory of the engines (default: a fresh one)")
    args, rest = ap.parse_known_args()
    command = args.engine
    positions = read_positions(args.epd)
    workdir = args.dir or tempfile.mkdtemp(prefix="tactics-")
    jobs = queue.Queue()
    for i, p in enumerate(positions):
        jobs.put((i, p))
    results = [None] * len(positions)

    def worker():
        e = Engine(command, workdir)
        try:
            while True:
                try:
                    i, (fen, best, ident) = jobs.get_nowait()
                except queue.Empty:
                    return
                m = e.move(fen, args.seconds)
                results[i] = (ident, m, best, m is not None and m.lower() in [b.lower() for b in best])
        finally:
            e.close()

    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        for f in [pool.submit(worker) for _ in range(args.j)]:
            f.result()
    solved = 0
    for r in results:
        if r and r[3]:
            solved += 1
        elif r:
            print("missed %s: played %s, best %s" % (r[0], r[1], " ".join(r[2])))
    print("solved %d of %d" % (solved, len(positions)))


if __name__ == "__main__":
    main()
