#!/usr/bin/python3
"""How long one admission holds the list's lock: the median and the worst of N admissions.

A watcher process asks the kernel, as fast as it can, whether anyone holds the lock's byte
of VOSK.LCK (F_OFD_GETLK), and times each stretch from the moment the byte is taken to the
moment it is free again, while the gates of N players run one after another on one list.
The gates of either system take part: under Wine a Windows program's LockFileEx is a record
lock on the same byte of the host file, which the watcher sees as well.

With --together the N gates start at once instead, as on a busy board, and the figures are
the holds while all of them want the lock, together with the time until the last gate ended.

Usage: bench/lock_hold.py [--together] linux BIN-DIR [N]
       bench/lock_hold.py [--together] windows WINDOWS-BIN-DIR WINE-PREFIX [N]
"""
import multiprocessing
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import fcntl

F_OFD_GETLK = 36
LOCK_BYTE = 0x3FFF0000
CREDIT = b"Vosk's Grudge played-today list - Grudgeworks 1996\r\n\r\n"


def byte_held(fd):
    request = struct.pack('hhxxxxqqixxxx', fcntl.F_WRLCK, os.SEEK_SET, LOCK_BYTE, 1, 0)
    return struct.unpack('hhxxxxqqixxxx', fcntl.fcntl(fd, F_OFD_GETLK, request))[0] != fcntl.F_UNLCK


def watch(lock_file, stop, results):
    """Times every stretch for which the byte is held, until `stop` is set."""
    fd = os.open(lock_file, os.O_RDONLY)
    stretches, since = [], None
    while not stop.is_set():
        held = byte_held(fd)
        now = time.perf_counter_ns()
        if held and since is None:
            since = now
        elif not held and since is not None:
            stretches.append(now - since)
            since = None
    results.put(stretches)


def drop_file(player):
    return b''.join(b'line %d\r\n' % i for i in range(1, 23)) + player.encode() + b'\r\n'


def run_gates(gate, count, together, **options):
    if not together:
        for node in range(1, count + 1):
            subprocess.run(gate + [str(node)], check=False, **options)
        return
    for started in [subprocess.Popen(gate + [str(node)], **options) for node in range(1, count + 1)]:
        started.wait()


def stand_ins(bin_dir):
    """The stand-ins (module, interpreter) are built beside the programs' bin directory."""
    return os.path.join(os.path.dirname(bin_dir), 'stand-ins')


def main():
    together = sys.argv[1] == '--together'
    if together:
        del sys.argv[1]
    system = sys.argv[1]
    board = tempfile.mkdtemp(prefix='vosklockhold.')
    env = dict(os.environ)
    env.pop('VOSK_DRIVE_C', None)
    if system == 'linux':
        bin_dir = os.path.realpath(sys.argv[2])
        count = int(sys.argv[3]) if len(sys.argv) > 3 else 100
        for name in ('COMMAND.EXE', 'VOSK.EXE'):
            shutil.copy(os.path.join(stand_ins(bin_dir), name), board)
        env['COMSPEC'] = 'C:' + os.path.join(board, 'COMMAND.EXE').replace('/', '\\').upper()
        gate = [os.path.join(bin_dir, 'VOSKPREP.EXE')]
    else:
        bin_dir = os.path.realpath(sys.argv[2])
        env.update(WINEPREFIX=os.path.realpath(sys.argv[3]), WINEDEBUG='-all')
        count = int(sys.argv[4]) if len(sys.argv) > 4 else 100
        shutil.copy(os.path.join(stand_ins(bin_dir), 'VOSK.EXE'), board)
        gate = ['/usr/lib/wine/wine64', os.path.join(bin_dir, 'VOSKPREP.EXE')]
    with open(os.path.join(board, 'VOSKGRDG.DAT'), 'wb') as f:
        f.write(CREDIT)
    open(os.path.join(board, 'VOSK.LCK'), 'wb').close()
    for node in range(1, count + 1):
        with open(os.path.join(board, 'INFO.%d' % node), 'wb') as f:
            f.write(drop_file('Player %d' % node))

    stop, results = multiprocessing.Event(), multiprocessing.Queue()
    watcher = multiprocessing.Process(target=watch, args=(os.path.join(board, 'VOSK.LCK'), stop, results))
    watcher.start()
    time.sleep(0.2)
    start = time.monotonic()
    run_gates(gate, count, together, cwd=board, env=env, stdin=subprocess.DEVNULL,
              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.monotonic() - start
    time.sleep(0.2)
    stop.set()
    stretches = results.get()
    watcher.join()
    with open(os.path.join(board, 'VOSKGRDG.DAT'), 'rb') as f:
        admitted = f.read().count(b'\r\n') - 2
    shutil.rmtree(board)
    ms = [s / 1e6 for s in stretches]
    print('%s%s: %d admissions, %d lock holds seen: median %.2f ms, worst %.2f ms; all gates done in %.1f s'
          % (system, ' (together)' if together else '', admitted, len(ms),
             statistics.median(ms) if ms else 0, max(ms) if ms else 0, took))
    return 0 if admitted == count and len(ms) == count else 1


if __name__ == '__main__':
    sys.exit(main())
