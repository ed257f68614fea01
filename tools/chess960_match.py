#!/usr/bin/env python3
"""Plays Chess960 games over UCI between the engine and an opponent, every move checked.

    python3 tools/chess960_match.py build/quillon \\
        [--opponent /usr/games/glaurung] [--pairs 20] [--time 10] [--increment 0.1] [--seed 960]

Each of `pairs` random start positions (drawn with the seed) is played twice, colours
reversed, on a clock of `time` seconds and `increment` a move. Both engines get UCI_Chess960
(python-chess sets it for a Chess960 board) and one thread. python-chess keeps the game: a move that is not legal by its rules, a crash,
or a loss on time ends the game and is counted. The last line sums the match up.

python-chess is imported as any script imports it: Debian's python3-chess, pip install chess, or
a copy on PYTHONPATH.
"""
import argparse
import random
import sys
import time

import chess
import chess.engine
import chess.pgn


def play(engines, names, start, clock, increment, out):
    """One game; engines[0] plays White. Returns (result, fault)."""
    board = chess.Board.from_chess960_pos(start)
    left = [clock, clock]
    fault = None
    while not board.is_game_over(claim_draw=True):
        side = 0 if board.turn == chess.WHITE else 1
        limit = chess.engine.Limit(white_clock=left[0], black_clock=left[1], white_inc=increment, black_inc=increment)
        t0 = time.monotonic()
        try:
            result = engines[side].play(board, limit)
        except chess.engine.EngineError as e:
            fault = f"{names[side]} crashed or sent nonsense: {e}"
            break
        spent = time.monotonic() - t0
        left[side] -= spent
        if left[side] < 0:
            fault = f"{names[side]} lost on time"
            break
        left[side] += increment
        move = result.move
        if move is None or move not in board.legal_moves:
            fault = f"{names[side]} illegal move {move} in {board.fen(shredder=True)}"
            break
        board.push(move)
    game = chess.pgn.Game.from_board(board)
    game.headers["Variant"] = "Chess960"
    game.headers["White"], game.headers["Black"] = names
    if fault:
        side = 0 if board.turn == chess.WHITE else 1
        game.headers["Result"] = "0-1" if side == 0 else "1-0"
        game.headers["Termination"] = fault
    print(game, file=out, end="\n\n", flush=True)
    return game.headers["Result"], fault


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("engine")
    ap.add_argument("--opponent", default="/usr/games/glaurung")
    ap.add_argument("--pairs", type=int, default=20)
    ap.add_argument("--time", type=float, default=10.0)
    ap.add_argument("--increment", type=float, default=0.1)
    ap.add_argument("--seed", type=int, default=960)
    ap.add_argument("--pgn", default="chess960_match.pgn")
    a = ap.parse_args()
    starts = random.Random(a.seed).sample(range(960), a.pairs)
    ours = chess.engine.SimpleEngine.popen_uci(a.engine)
    theirs = chess.engine.SimpleEngine.popen_uci(a.opponent)
    for e in (ours, theirs):
        # python-chess sets UCI_Chess960 itself for a Chess960 board.
        if "Threads" in e.options:
            e.configure({"Threads": 1})
    name_ours, name_theirs = ours.id.get("name", "engine"), theirs.id.get("name", "opponent")
    points, faults, games = 0.0, [], 0
    score = {"1-0": (1, 0), "0-1": (0, 1), "1/2-1/2": (0.5, 0.5)}
    with open(a.pgn, "w") as out:
        for start in starts:
            for ours_white in (True, False):
                engines = [ours, theirs] if ours_white else [theirs, ours]
                names = [name_ours, name_theirs] if ours_white else [name_theirs, name_ours]
                result, fault = play(engines, names, start, a.time, a.increment, out)
                games += 1
                got = score.get(result, (0.5, 0.5))[0 if ours_white else 1]
                points += got
                if fault:
                    faults.append(f"start {start}: {fault}")
                print(f"game {games}: start {start}, {names[0]} - {names[1]}: {result}" +
                      (f" ({fault})" if fault else ""), flush=True)
                # A crashed engine is started again for the next game.
                if fault and "crashed" in fault:
                    for i, e in enumerate((ours, theirs)):
                        try:
                            e.ping()
                        except Exception:
                            exe = a.engine if i == 0 else a.opponent
                            new = chess.engine.SimpleEngine.popen_uci(exe)
                            if "Threads" in new.options:
                                new.configure({"Threads": 1})
                            if i == 0:
                                ours = new
                            else:
                                theirs = new
    for e in (ours, theirs):
        e.quit()
    print(f"{name_ours} against {name_theirs}: {points} of {games} points; faults: {len(faults)}")
    for f in faults:
        print("  " + f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
