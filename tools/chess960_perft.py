#!/usr/bin/env python3
"""Compares quillon-perft --chess960 with Stockfish (UCI_Chess960) on Chess960 positions.

    python3 tools/chess960_perft.py build/quillon-perft \\
        [--starts all|STEP] [--start-depth 4] [--random 40] [--random-depth 4] [--known-depth 5] [--search-check]

Three sets: the numbered start positions (all 960, or every STEP-th number from 0), positions
after random plies from random starts in which a castling right still stands (python-chess
makes the plies and writes the Shredder-FEN), and the well-known Chess960 perft positions.
Prints one line per position that differs and a summary; exits 1 on any difference.

python-chess is imported as any script imports it: Debian's python3-chess, pip install chess, or
a copy on PYTHONPATH.
"""
import argparse
import random
import subprocess
import sys

import chess

STOCKFISH = "/usr/games/stockfish"

# The well-known Chess960 perft positions with their published counts at depths 1 to 6.
KNOWN = [
    ("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", [21, 528, 12189, 326672, 8146062, 227689589]),
    ("2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", [21, 807, 18002, 667366, 16253601, 590751109]),
    ("b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", [20, 479, 10471, 273318, 6417013, 177654692]),
    ("qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", [22, 593, 13440, 382958, 9183776, 274103539]),
    ("1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", [28, 1120, 31058, 1171749, 34030312, 1250970898]),
    ("qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9", [29, 899, 26578, 824055, 24851983, 775718317]),
    ("q1bnrkr1/ppppp2p/2n2p2/4b1p1/2NP4/8/PPP1PPPP/QNB1RRKB w ge - 1 9", [30, 860, 24566, 732757, 21093346, 649209803]),
    ("qbn1brkr/ppp1p1p1/2n4p/3p1p2/P7/6PP/QPPPPP2/1BNNBRKR w HFhf - 0 9", [25, 635, 17054, 465806, 13203304, 377184252]),
    ("qnnbbrkr/1p2ppp1/2pp3p/p7/1P5P/2NP4/P1P1PPP1/Q1NBBRKR w HFhf - 0 9", [24, 572, 15243, 384260, 11110203, 293989890]),
    ("qn1rbbkr/ppp2p1p/1n1pp1p1/8/3P4/P6P/1PP1PPPK/QNNRBB1R w hd - 2 9", [28, 811, 23175, 679699, 19836606, 594527992]),
]


def start_fen(number):
    """The Shredder-FEN of start position `number` (0..959, 518 is standard chess)."""
    back = [None] * 8
    n, light = divmod(number, 4)
    back[2 * light + 1] = "B"
    n, dark = divmod(n, 4)
    back[2 * dark] = "B"
    n, queen = divmod(n, 6)
    free = [i for i in range(8) if back[i] is None]
    back[free[queen]] = "Q"
    knights = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][n]
    free = [i for i in range(8) if back[i] is None]
    for k in knights:
        back[free[k]] = "N"
    free = [i for i in range(8) if back[i] is None]
    back[free[0]], back[free[1]], back[free[2]] = "R", "K", "R"
    rank = "".join(back)
    rights = "".join("ABCDEFGH"[i] for i in (free[2], free[0]))
    return f"{rank.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{rank} w {rights}{rights.lower()} - 0 1"


class Stockfish:
    def __init__(self):
        self.p = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name UCI_Chess960 value true")
        self.send("setoption name Threads value 1")
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def wait(self, word):
        for line in self.p.stdout:
            if line.startswith(word):
                return line

    def perft(self, fen, depth):
        self.send(f"position fen {fen}")
        self.send(f"go perft {depth}")
        line = self.wait("Nodes searched")
        return int(line.split(":")[1])

    def close(self):
        self.send("quit")
        self.p.wait()


def quillon_perft(exe, fen, depth, search_check=False):
    mode = ["--search-check"] if search_check else []
    out = subprocess.run([exe, "--chess960"] + mode + [str(depth)] + fen.split(), capture_output=True, text=True)
    if out.returncode != 0 or (search_check and "mismatches 0" not in out.stdout):
        return None
    return int(out.stdout.split()[-1])


def random_positions(count, seed):
    """Positions after 4 to 30 random plies from random starts, a castling right still standing."""
    rng = random.Random(seed)
    found = []
    while len(found) < count:
        board = chess.Board.from_chess960_pos(rng.randrange(960))
        for _ in range(rng.randrange(4, 31)):
            moves = list(board.legal_moves)
            if not moves:
                break
            board.push(rng.choice(moves))
        if board.castling_rights and not board.is_game_over():
            found.append(board.fen(shredder=True))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("perft")
    ap.add_argument("--starts", default="all", help="all, or every STEP-th start number")
    ap.add_argument("--start-depth", type=int, default=4)
    ap.add_argument("--random", type=int, default=40)
    ap.add_argument("--random-depth", type=int, default=4)
    ap.add_argument("--known-depth", type=int, default=5)
    ap.add_argument("--seed", type=int, default=960)
    ap.add_argument("--search-check", action="store_true",
                    help="count with the search's move making, every word checked against a fresh computation")
    a = ap.parse_args()
    sf = Stockfish()
    step = 1 if a.starts == "all" else int(a.starts)
    sets = [
        ("start", [start_fen(n) for n in range(0, 960, step)], a.start_depth),
        ("random", random_positions(a.random, a.seed), a.random_depth),
        ("known", [fen for fen, _ in KNOWN], a.known_depth),
    ]
    bad = 0
    for name, fens, depth in sets:
        equal = 0
        for fen in fens:
            ours, theirs = quillon_perft(a.perft, fen, depth, a.search_check), sf.perft(fen, depth)
            if name == "known":
                published = dict(KNOWN)[fen][depth - 1]
                if theirs != published:
                    print(f"stockfish differs from the published count: {fen} {theirs} {published}")
            if ours == theirs:
                equal += 1
            else:
                bad += 1
                print(f"DIFFERS {name} depth {depth}: {fen}: quillon {ours} stockfish {theirs}")
        print(f"{name}: {equal} of {len(fens)} positions equal at depth {depth}", flush=True)
    sf.close()
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
