#!/usr/bin/env python3
"""Reads DBC files in pairs (ORIGINAL SAVED ...) with canmatrix, a DBC library
of its own, and compares what each pair holds: messages, signals (names,
positions, lengths, byte orders, signs, factors, offsets, ranges, units,
receivers, multiplexing), comments and value descriptions.

Exit status: 0 every pair holds the same, 1 a pair differs (printed), 77 when
canmatrix cannot be imported (the caller skips).
"""
import logging
import sys

try:
    import canmatrix.formats
except ImportError:
    sys.exit(77)

logging.disable(logging.CRITICAL)


def signal_facts(signal):
    return {
        "start bit": signal.start_bit,
        "length": signal.size,
        "little endian": signal.is_little_endian,
        "signed": signal.is_signed,
        "float": signal.is_float,
        # As doubles: both files hold the same double, written in its own way.
        "factor": float(signal.factor),
        "offset": float(signal.offset),
        "minimum": float(signal.min),
        "maximum": float(signal.max),
        "unit": signal.unit,
        # A set: a node listed twice is one receiver.
        "receivers": sorted(set(signal.receivers)),
        "multiplex": signal.multiplex,
        "multiplexor value": signal.mux_val,
        "comment": signal.comment or "",
        "values": sorted((int(k), v) for k, v in signal.values.items()),
    }


def frames_taking_others(path, read_names):
    """canmatrix skips a BO_ line it cannot take (a standard identifier above
    0x7FF) and hands that message's signals to the message before it. Returns
    the names of the messages that took signals so in this file."""
    names = []
    with open(path, "rb") as f:
        for raw in f:
            parts = raw.decode("latin-1").split()
            if len(parts) >= 3 and parts[0] == "BO_":
                names.append(parts[2].rstrip(":"))
    taking = set()
    last_read = None
    for name in names:
        if name in read_names:
            last_read = name
        elif last_read is not None:
            taking.add(last_read)
    return taking


def database_facts(path):
    db = canmatrix.formats.loadp_flat(path)
    facts = {}
    facts[None] = frames_taking_others(path, {frame.name for frame in db.frames})
    for frame in db.frames:
        key = (frame.arbitration_id.id, frame.arbitration_id.extended, frame.name)
        facts[key] = {
            "size": frame.size,
            "comment": frame.comment or "",
            "signals": {s.name: signal_facts(s) for s in frame.signals},
        }
    return facts


def compare(original, saved):
    a = database_facts(original)
    b = database_facts(saved)
    # Messages whose signals canmatrix mixed with others', in either file.
    mixed = a.pop(None) | b.pop(None)
    problems = []
    if sorted(a) != sorted(b):
        problems.append("messages differ: %s vs %s" % (sorted(set(a) - set(b))[:5], sorted(set(b) - set(a))[:5]))
    for key in sorted(set(a) & set(b)):
        fa, fb = a[key], b[key]
        for field in ("size", "comment"):
            if fa[field] != fb[field]:
                problems.append("%s %s: %r vs %r" % (key[2], field, fa[field], fb[field]))
        if key[2] in mixed:
            continue
        # Every signal canmatrix finds in the original is in the saved file; a
        # signal line it skips in the original (a slip read as meant) may be
        # found in the saved one.
        lost = sorted(set(fa["signals"]) - set(fb["signals"]))
        if lost:
            problems.append("%s signals lost: %s" % (key[2], lost))
            continue
        for name, sa in fa["signals"].items():
            sb = fb["signals"][name]
            for field in sa:
                if field == "values" and not sa[field]:
                    # canmatrix skips a VAL_ line without its final semicolon,
                    # which the saved file has.
                    continue
                if sa[field] != sb[field]:
                    problems.append("%s.%s %s: %r vs %r" % (key[2], name, field, sa[field], sb[field]))
    for problem in problems[:20]:
        print("%s: %s" % (original, problem))
    return not problems


def main(args):
    if len(args) % 2 != 0 or not args:
        print("usage: compare_with_canmatrix.py ORIGINAL SAVED [ORIGINAL SAVED ...]", file=sys.stderr)
        return 2
    same = True
    for i in range(0, len(args), 2):
        same = compare(args[i], args[i + 1]) and same
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
