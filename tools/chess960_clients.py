#!/usr/bin/env python3
"""Chess960 through a real client: python-chess drives the engine over UCI and over xboard.

    python3 tools/chess960_clients.py build/quillon [--seed N]

A self-play game over each protocol from a random Chess960 start (python-chess plays both
sides through one engine process and checks every move by its own rules), then a MultiPV 3
analysis of a Chess960 position over UCI. Exits 1 on any fault.

python-chess is imported as any script imports it: Debian's python3-chess, pip install chess, or
a copy on PYTHONPATH.
"""
import argparse
import random
import sys

import chess
import chess.engine
import chess.pgn


def self_play(engine, start, limit, max_plies=600):
    board = chess.Board.from_chess960_pos(start)
    while not board.is_game_over(claim_draw=True) and board.ply() < max_plies:
        move = engine.play(board, limit).move
        if move not in board.legal_moves:
            raise RuntimeError(f"illegal move {move} in {board.fen(shredder=True)}")
        board.push(move)
    return board


def castlings(board):
    replay = board.root()
    found = []
    for move in board.move_stack:
        if replay.is_castling(move):
            found.append(f"{replay.fullmove_number}{'.' if replay.turn else '...'} {replay.san(move)}")
        replay.push(move)
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("engine")
    ap.add_argument("--seed", type=int, default=None)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    faults = 0
    for name, popen in (("uci", chess.engine.SimpleEngine.popen_uci), ("xboard", chess.engine.SimpleEngine.popen_xboard)):
        start = rng.randrange(960)
        engine = popen(a.engine)
        try:
            board = self_play(engine, start, chess.engine.Limit(time=0.1))
            game = chess.pgn.Game.from_board(board)
            print(f"{name}: start {start}, {board.ply()} plies, {board.result(claim_draw=True)}, castling: "
                  f"{', '.join(castlings(board)) or 'none'}")
            print(game, end="\n\n")
        except (RuntimeError, chess.engine.EngineError) as e:
            faults += 1
            print(f"{name}: start {start}: FAULT {e}")
        engine.quit()
    engine = chess.engine.SimpleEngine.popen_uci(a.engine)
    board = chess.Board.from_chess960_pos(rng.randrange(960))
    for move in ("e2e4", "e7e5"):
        board.push_uci(move)
    info = engine.analyse(board, chess.engine.Limit(depth=10), multipv=3)
    print(f"analyse {board.fen(shredder=True)} MultiPV 3:")
    for line in info:
        pv = line.get("pv", [])
        legal = True
        replay = board.copy()
        for move in pv:
            legal = legal and move in replay.legal_moves
            if legal:
                replay.push(move)
        print(f"  {line.get('multipv')}: depth {line.get('depth')} score {line.get('score')} "
              f"pv {board.variation_san(pv) if legal else pv} {'' if legal else 'ILLEGAL'}")
        faults += 0 if legal and pv else 1
    if len(info) != 3:
        faults += 1
    engine.quit()
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
