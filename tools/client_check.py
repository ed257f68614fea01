#!/usr/bin/env python3
"""Drives the engine through python-chess over UCI and xboard, as bots and analysis scripts do.

    python3 tools/client_check.py [ENGINE]      (ENGINE: build/quillon by default)

python-chess is imported as any script imports it: install it from its public repository
(pip install chess), or put a copy on PYTHONPATH. Prints one line per check and exits with 1 when
one fails. It is run by hand, not by make test.

The checks: every option set to a valid and to an invalid value (the engine must answer and keep
working); play at 1 s + 0.01 s and 10 s + 0.1 s with pondering, each move inside the clock;
analyse with depth, nodes, time and mate limits, MultiPV 3 and root_moves; the streaming analysis
and its stop. Every variation must be legal by python-chess's own rules, and python-chess must
log no warning about the engine's output.
"""
import logging
import subprocess
import sys
import time

try:
    import chess
    import chess.engine
except ImportError:
    sys.exit("python-chess is needed: pip install chess, or put it on PYTHONPATH")

ENGINE = sys.argv[1] if len(sys.argv) > 1 else "build/quillon"
MATE_IN_TWO = "k7/8/2K5/8/8/8/8/7Q w - - 0 1"
OPEN_GAME = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"

failures = []


class WarningCounter(logging.Handler):
    """Counts python-chess's warnings and errors about what the engine sent."""

    def __init__(self):
        super().__init__(logging.WARNING)
        self.records = []

    def emit(self, record):
        self.records.append(self.format(record))


warnings = WarningCounter()
logging.getLogger("chess.engine").addHandler(warnings)

# python-chess ends an xboard analysis with "." and "exit" but does not read the protocol's reply
# to ".", the "stat01: ..." status line, which it logs as unexpected output. That warning is
# python-chess's, not the engine's: it is counted apart and shown, never failed.
STATUS_REPLY = "Unexpected engine output: 'stat01: "
status_replies = []


class StatusReplyFilter(logging.Filter):
    def filter(self, record):
        text = record.getMessage()
        if STATUS_REPLY in text:
            status_replies.append(text)
            return False
        return True


warnings.addFilter(StatusReplyFilter())


def check(name, ok, detail=""):
    print(("ok    " if ok else "FAIL  ") + name + ("" if ok else ": " + detail), flush=True)
    if not ok:
        failures.append(name)


def run(name, fn):
    """Runs one check; an exception is its failure."""
    seen = len(warnings.records)
    try:
        ok, detail = fn()
    except Exception as error:  # the check failed, whatever the reason
        ok, detail = False, f"{type(error).__name__}: {error}"
    if ok and len(warnings.records) > seen:
        ok, detail = False, "python-chess warned: " + "; ".join(warnings.records[seen:])
    check(name, ok, detail)


def pv_legal(board, info):
    """True when the info's variation is legal from the board, by python-chess's rules."""
    b = board.copy()
    for move in info.get("pv", []):
        if move not in b.legal_moves:
            return False
        b.push(move)
    return True


def open_engine(protocol):
    opener = chess.engine.SimpleEngine.popen_uci if protocol == "uci" else chess.engine.SimpleEngine.popen_xboard
    return opener(ENGINE, timeout=30)


# ---------------------------------------------------------------------------------------------
# Options: a valid value through python-chess, an invalid one on the bare protocol.


def valid_value(option):
    if option.type == "check":
        return not option.default
    if option.type == "spin":
        return option.max if option.max is not None else option.default
    if option.type == "combo":
        return option.var[-1] if option.var else option.default
    if option.type in ("string", "file", "path"):
        return option.default if option.default is not None else ""
    return None


def invalid_line(protocol, option):
    """A line setting the option to a value it refuses or clamps; None for a button."""
    if option.type == "button":
        return None
    bad = {"check": "maybe", "spin": "99999999", "combo": "no-such-choice"}.get(option.type, "x" * 5000)
    if protocol == "uci":
        return f"setoption name {option.name} value {bad}"
    return f"option {option.name}={bad}"


def raw_session(protocol, lines):
    """The engine's whole answer to the lines, ended by a readiness check; its exit status."""
    start = ["uci"] if protocol == "uci" else ["xboard", "protover 2"]
    sync = ["isready"] if protocol == "uci" else ["ping 7"]
    text = "\n".join(start + lines + sync + ["quit"]) + "\n"
    done = subprocess.run([ENGINE], input=text, capture_output=True, text=True, timeout=60)
    return done.stdout, done.returncode


def announced_xboard_options():
    """The xboard options as the engine announces them: python-chess reads an option's name up to
    its first blank, so names with blanks ("Book File") are read here from the feature lines."""
    out, _ = raw_session("xboard", [])
    options = {}
    for line in out.splitlines():
        if not line.startswith('feature option="'):
            continue
        text = line[len('feature option="'):].rstrip('"')
        at = text.find(" -")
        name, params = text[:at], text[at + 2:].split()
        kind = params[0]
        default, low, high, var = None, None, None, None
        if kind == "check":
            default = int(params[1])
        elif kind == "spin":
            default, low, high = int(params[1]), int(params[2]), int(params[3])
        elif kind == "combo":
            var = [c.lstrip("*") for c in params[1:] if c != "///"]
            default = next((c[1:] for c in params[1:] if c.startswith("*")), None)
        else:
            default = params[1] if len(params) > 1 else ""
        options[name] = chess.engine.Option(name, kind, default, low, high, var)
    return options


def check_options(protocol):
    engine = open_engine(protocol)
    try:
        if protocol == "uci":
            options = {name: o for name, o in engine.options.items() if not o.is_managed()}
        else:
            options = announced_xboard_options()
        for name, option in options.items():
            value = valid_value(option)

            def set_valid(value=value, name=name, option=option):
                if protocol == "xboard" and (" " in name or option.is_managed()):
                    # Not through python-chess, which cuts the name at its blank (and keeps
                    # MultiPV to itself).
                    shown = int(value) if option.type == "check" else value
                    out, status = raw_session(protocol, [f"option {name}={shown}"])
                    return "pong 7" in out and "Error" not in out and status == 0, out[-200:]
                if option.type == "button":
                    engine.configure({name: None})
                else:
                    engine.configure({name: value})
                engine.ping()
                if option.type != "button" and option.default is not None:
                    engine.configure({name: option.default})
                return True, ""

            run(f"{protocol} option {name} valid", set_valid)
            line = invalid_line(protocol, option)
            if line is None:
                continue

            def set_invalid(line=line):
                out, status = raw_session(protocol, [line])
                answered = ("readyok" in out) if protocol == "uci" else ("pong 7" in out)
                return answered and status == 0, f"no answer after {line[:60]!r} (status {status})"

            run(f"{protocol} option {name} invalid", set_invalid)
    finally:
        engine.quit()


# ---------------------------------------------------------------------------------------------
# Play: a few moves on a short clock with pondering, each inside the clock.


def check_play(protocol, base, increment, moves):
    def play():
        engine = open_engine(protocol)
        try:
            board = chess.Board()
            clock = [base, base]  # white, black
            game = object()
            for _ in range(moves):
                if board.is_game_over():
                    break
                side = 0 if board.turn == chess.WHITE else 1
                limit = chess.engine.Limit(white_clock=clock[0], black_clock=clock[1], white_inc=increment,
                                           black_inc=increment)
                t0 = time.monotonic()
                result = engine.play(board, limit, game=game, ponder=True, info=chess.engine.INFO_ALL)
                used = time.monotonic() - t0
                if result.move is None or result.move not in board.legal_moves:
                    return False, f"no legal move: {result.move}"
                if used > clock[side]:
                    return False, f"lost on time: {used:.3f} s on a clock of {clock[side]:.3f} s"
                if not pv_legal(board, result.info):
                    return False, f"illegal variation {result.info.get('pv')}"
                clock[side] += increment - used
                board.push(result.move)
            return True, ""
        finally:
            engine.quit()

    run(f"{protocol} play {base:g} s + {increment:g} s with pondering", play)


# ---------------------------------------------------------------------------------------------
# Analysis.


def check_analyse(protocol):
    engine = open_engine(protocol)
    board = chess.Board(OPEN_GAME)
    try:
        for name, limit in [("depth 8", chess.engine.Limit(depth=8)), ("nodes 20000", chess.engine.Limit(nodes=20000)),
                            ("time 0.5", chess.engine.Limit(time=0.5))]:

            def analyse(limit=limit):
                info = engine.analyse(board, limit)
                ok = "score" in info and info.get("pv") and pv_legal(board, info)
                return bool(ok), f"info {info}"

            run(f"{protocol} analyse {name}", analyse)

        def play_nodes():
            # xboard sends this as nps 1 with st 20000: a node budget, not wall time.
            result = engine.play(board, chess.engine.Limit(nodes=20000), info=chess.engine.INFO_ALL)
            nodes = result.info.get("nodes", 0)
            return result.move in board.legal_moves and 5000 <= nodes <= 20100, f"{result.move}, {nodes} nodes"

        run(f"{protocol} play nodes 20000", play_nodes)

        def mate():
            mate_board = chess.Board(MATE_IN_TWO)
            info = engine.analyse(mate_board, chess.engine.Limit(mate=2, time=20))
            score = info["score"].pov(chess.WHITE)
            return score.mate() == 2 and pv_legal(mate_board, info), f"score {score}"

        run(f"{protocol} analyse mate 2", mate)

        if protocol == "uci":

            def multipv():
                infos = engine.analyse(board, chess.engine.Limit(depth=6), multipv=3)
                firsts = {i["pv"][0] for i in infos if i.get("pv")}
                return len(infos) == 3 and len(firsts) == 3 and all(pv_legal(board, i) for i in infos), f"{infos}"

            run(f"{protocol} analyse MultiPV 3", multipv)

        def root_moves():
            chosen = [chess.Move.from_uci("d2d3"), chess.Move.from_uci("h2h3")]
            info = engine.analyse(board, chess.engine.Limit(depth=6), root_moves=chosen)
            return info.get("pv", [None])[0] in chosen and pv_legal(board, info), f"pv {info.get('pv')}"

        run(f"{protocol} analyse root_moves", root_moves)

        def streaming():
            with engine.analysis(board) as analysis:
                depths = []
                for info in analysis:
                    if not pv_legal(board, info):
                        return False, f"illegal variation {info.get('pv')}"
                    if "depth" in info and info.get("pv"):
                        depths.append(info["depth"])
                    if len(depths) >= 5:
                        break
                analysis.stop()
            engine.ping()
            return len(depths) >= 5, f"depths {depths}"

        run(f"{protocol} streaming analysis and stop", streaming)
    finally:
        engine.quit()


def main():
    for protocol in ("uci", "xboard"):
        check_options(protocol)
        check_analyse(protocol)
        check_play(protocol, 1.0, 0.01, 12)
        check_play(protocol, 10.0, 0.1, 8)
    if status_replies:
        print(f"note  python-chess logged {len(status_replies)} xboard status line(s) it does not read (stat01)")
    print(f"{len(failures)} check(s) failed" if failures else "every check passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
