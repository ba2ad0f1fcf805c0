#!/usr/bin/env python3
"""Writes a synthetic DBC file of a chosen size for load and scale measurements.

usage: gen-dbc.py NODES MESSAGES_PER_NODE SIGNALS_PER_MESSAGE [--lf] [--fd] > out.dbc

Every message carries comments, attribute values and value descriptions, so
all the common sections of a real database are exercised. The output is
deterministic: the same arguments always give the same bytes.

--fd writes CAN FD frames: every message is 64 bytes long, its signals are
spread over all 512 bits, and the VFrameFormat attribute marks it as a CAN FD
frame. Such a file opens with the tolerant reader.
"""
import sys

def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 3:
        sys.exit(__doc__)
    nodes, msgs, sigs = (int(a) for a in args)
    eol = "\n" if "--lf" in sys.argv else "\r\n"
    fd = "--fd" in sys.argv
    frame_bytes = 64 if fd else 8
    frame_bits = 8 * frame_bytes
    out = []
    w = out.append
    w('VERSION ""' + eol + eol)
    w("NS_ :" + eol + "\tNS_DESC_" + eol + "\tCM_" + eol + "\tBA_DEF_" + eol + "\tBA_" + eol + "\tVAL_" + eol + eol)
    w("BS_:" + eol + eol)
    names = ["ECU_%03d" % i for i in range(nodes)]
    w("BU_: " + " ".join(names) + eol + eol + eol)
    width = max(1, min(64, frame_bits // max(1, sigs)))
    ident = 0x100
    msg_ids = []
    for n in range(nodes):
        for m in range(msgs):
            # identifiers above 0x7FF are extended frames, marked by bit 31
            mid = ident if ident <= 0x7FF else (0x80000000 | ident)
            ident += 1
            msg_ids.append((mid, n, m))
            w("BO_ %d MSG_%03d_%03d: %d %s%s" % (mid, n, m, frame_bytes, names[n], eol))
            for s in range(sigs):
                start = s * width
                length = width if start + width <= frame_bits else max(1, frame_bits - start)
                order = "1" if s % 2 == 0 else "0"
                if order == "0":
                    # Motorola start bits name the most significant bit
                    start = start + 7 if length >= 8 else start + length - 1
                recv = names[(n + 1) % nodes]
                if s % 3 == 0:
                    w(' SG_ SIG_%03d_%03d_%02d : %d|%d@%s+ (0.1,-40) [-40|6513.5] "degC" %s%s'
                      % (n, m, s, start, length, order, recv, eol))
                else:
                    w(' SG_ SIG_%03d_%03d_%02d : %d|%d@%s+ (1,0) [0|%d] "" %s%s'
                      % (n, m, s, start, length, order, (1 << min(length, 31)) - 1, recv, eol))
            w(eol)
    w('BA_DEF_ BO_ "GenMsgCycleTime" INT 0 65535;' + eol)
    w('BA_DEF_ SG_ "GenSigStartValue" FLOAT 0 100000;' + eol)
    w('BA_DEF_ BU_ "NodeLayerModules" STRING ;' + eol)
    if fd:
        w('BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","StandardCAN_FD","ExtendedCAN_FD";' + eol)
    else:
        w('BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved";' + eol)
    w('BA_DEF_DEF_ "GenMsgCycleTime" 100;' + eol)
    w('BA_DEF_DEF_ "GenSigStartValue" 0;' + eol)
    w('BA_DEF_DEF_ "NodeLayerModules" "";' + eol)
    w('BA_DEF_DEF_ "VFrameFormat" "%s";%s' % ("StandardCAN_FD" if fd else "StandardCAN", eol))
    for mid, n, m in msg_ids:
        w('CM_ BO_ %d "Message %d of node %d";%s' % (mid, m, n, eol))
        w('BA_ "GenMsgCycleTime" BO_ %d %d;%s' % (mid, 10 * (1 + m % 10), eol))
        for s in range(0, sigs, 4):
            w('BA_ "GenSigStartValue" SG_ %d SIG_%03d_%03d_%02d %d;%s' % (mid, n, m, s, s, eol))
            w('VAL_ %d SIG_%03d_%03d_%02d 0 "Off" 1 "On" 2 "Error" 3 "Not available" ;%s' % (mid, n, m, s, eol))
    sys.stdout.buffer.write("".join(out).encode("latin-1"))

main()
