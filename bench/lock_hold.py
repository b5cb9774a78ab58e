#!/usr/bin/python3
"""How long one admission holds the list's lock: the median and the worst of N admissions.

A watcher process asks the kernel, as fast as it can, whether anyone holds the lock's byte
of VOSK.LCK (F_OFD_GETLK), and times each stretch from the moment the byte is taken to the
moment it is free again, while the gates of N players run one after another on one list.
The gates of either system take part: under Wine a Windows program's LockFileEx is a record
lock on the same byte of the host file, which the watcher sees as well.

With --together the N gates want the lock at once instead, as on a busy board: the watcher
holds the byte itself while they start (at most 3 s, well inside each gate's 10 s), then lets
it go, and the figures are the holds while all of them want the lock, the hand-on gap (from
one holder's release to the next holder's take; two holds so close that the watcher saw no
free moment between them count as a gap below its resolution), and the time from the
watcher's release until the last gate ended.

--cores LIST (as taskset takes it, e.g. 0,1) runs the gates on those cores only, the watcher
on another; --entries N puts N players on the list first (the list a gate reads and appends).

Usage: bench/lock_hold.py [--together] [--cores LIST] [--entries N] linux BIN-DIR [N]
       bench/lock_hold.py [--together] [--cores LIST] [--entries N] windows WINDOWS-BIN-DIR WINE-PREFIX [N]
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


F_OFD_SETLK = 37
FLOCK = 'hhxxxxqqixxxx'


def byte_held(fd):
    request = struct.pack(FLOCK, fcntl.F_WRLCK, os.SEEK_SET, LOCK_BYTE, 1, 0)
    return struct.unpack(FLOCK, fcntl.fcntl(fd, F_OFD_GETLK, request))[0] != fcntl.F_UNLCK


def set_byte(fd, kind):
    fcntl.fcntl(fd, F_OFD_SETLK, struct.pack(FLOCK, kind, os.SEEK_SET, LOCK_BYTE, 1, 0))


def watch(lock_file, cores, hold_until, stop, results):
    """Times every stretch for which the byte is held and every free stretch between two
    holds, until `stop` is set. With `hold_until`, holds the byte itself until it is set."""
    if cores is not None:
        os.sched_setaffinity(0, cores)
    fd = os.open(lock_file, os.O_RDWR)
    released = None
    if hold_until is not None:
        set_byte(fd, fcntl.F_WRLCK)
        hold_until[0].set()
        hold_until[1].wait(3.0)
        set_byte(fd, fcntl.F_UNLCK)
        released = time.perf_counter_ns()
    holds, gaps, since, free_since, last_free = [], [], None, released, None
    while not stop.is_set():
        held = byte_held(fd)
        now = time.perf_counter_ns()
        if held and since is None:
            since = now
            if free_since is not None and holds:
                gaps.append(now - free_since)
            free_since = None
        elif not held and since is not None:
            holds.append(now - since)
            since = None
            free_since = last_free = now
    results.put((holds, gaps, released, last_free))


def drop_file(player):
    return b''.join(b'line %d\r\n' % i for i in range(1, 23)) + player.encode() + b'\r\n'


def run_gates(gate, count, together, all_started, **options):
    if not together:
        for node in range(1, count + 1):
            subprocess.run(gate + [str(node)], check=False, **options)
        return
    started = [subprocess.Popen(gate + [str(node)], **options) for node in range(1, count + 1)]
    all_started.set()
    for gate_process in started:
        gate_process.wait()


def stand_ins(bin_dir):
    """The stand-ins (module, interpreter) are built beside the programs' bin directory."""
    return os.path.join(os.path.dirname(bin_dir), 'stand-ins')


def main():
    together, cores, entries = False, None, 0
    while sys.argv[1].startswith('--'):
        option = sys.argv.pop(1)
        if option == '--together':
            together = True
        elif option == '--cores':
            cores = {int(c) for c in sys.argv.pop(1).split(',')}
        elif option == '--entries':
            entries = int(sys.argv.pop(1))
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
        f.write(CREDIT + b''.join(b'Listed player %07d\r\n' % i for i in range(entries)))
    open(os.path.join(board, 'VOSK.LCK'), 'wb').close()
    for node in range(1, count + 1):
        with open(os.path.join(board, 'INFO.%d' % node), 'wb') as f:
            f.write(drop_file('Player %d' % node))

    watcher_cores, preexec = None, None
    if cores is not None:
        others = set(range(os.cpu_count())) - cores
        watcher_cores = {min(others)} if others else cores
        preexec = lambda: os.sched_setaffinity(0, cores)
    stop, results = multiprocessing.Event(), multiprocessing.Queue()
    hold_until = (multiprocessing.Event(), multiprocessing.Event()) if together else None
    watcher = multiprocessing.Process(target=watch, args=(os.path.join(board, 'VOSK.LCK'), watcher_cores,
                                                          hold_until, stop, results))
    watcher.start()
    if hold_until is not None:
        hold_until[0].wait()
    time.sleep(0.2)
    cpu_before = os.times()
    run_gates(gate, count, together, hold_until[1] if together else None, cwd=board, env=env,
              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=preexec)
    ended = time.perf_counter_ns()
    cpu_after = os.times()
    cpu = (cpu_after.children_user + cpu_after.children_system) - (cpu_before.children_user + cpu_before.children_system)
    time.sleep(0.2)
    stop.set()
    holds, gaps, released, last_free = results.get()
    watcher.join()
    with open(os.path.join(board, 'VOSKGRDG.DAT'), 'rb') as f:
        admitted = f.read().count(b'\r\n') - 2 - entries
    shutil.rmtree(board)
    ms = [h / 1e6 for h in holds]
    line = '%s%s: %d admissions, %d lock holds seen: median %.2f ms, worst %.2f ms' % (
        system, ' (together)' if together else '', admitted, len(ms),
        statistics.median(ms) if ms else 0, max(ms) if ms else 0)
    if together:
        unseen = max(0, admitted - len(ms))
        gap_ms = [g / 1e6 for g in gaps] + [0.0] * unseen
        line += ('; hand-on gap median %.3f ms, worst %.3f ms (%d too short to see)'
                 '; from the release to the last hold\'s end %.3f s, to the last gate\'s end %.3f s'
                 % (statistics.median(gap_ms) if gap_ms else 0, max(gap_ms) if gap_ms else 0, unseen,
                    ((last_free or released) - released) / 1e9, (ended - released) / 1e9))
        line += '; processor time of the gates and all they started %.3f s' % cpu
        if cores is not None:
            line += ' (%.3f s on each of %d cores)' % (cpu / len(cores), len(cores))
    print(line)
    return 0 if admitted == count and (len(ms) == count or together) else 1


if __name__ == '__main__':
    sys.exit(main())
