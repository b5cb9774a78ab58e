#!/usr/bin/python3
"""An SMB client's exclusive lock on one byte of a file on a share (python3-impacket).

Usage: smb_lock.py ADDRESS PORT SHARE FILE OFFSET hold|try
  hold  takes the lock (waiting for nothing), prints "held", and keeps it until standard
        input ends or the process is killed
  try   asks once and prints "granted" or "refused"
Exit code 0, or 1 on any other failure.
"""
import sys

from impacket import smb3structs as s2
from impacket.nt_errors import STATUS_LOCK_NOT_GRANTED, STATUS_SUCCESS
from impacket.smb3 import SessionError
from impacket.smbconnection import SMBConnection


def lock_byte(smb3, tree, fid, offset):
    """Sends one SMB2 LOCK (exclusive, fail at once); True when granted."""
    element = s2.SMB2_LOCK_ELEMENT()
    element['Offset'] = offset
    element['Length'] = 1
    element['Flags'] = s2.SMB2_LOCKFLAG_EXCLUSIVE_LOCK | s2.SMB2_LOCKFLAG_FAIL_IMMEDIATELY
    request = s2.SMB2Lock()
    request['FileID'] = fid
    request['LockCount'] = 1
    request['Locks'] = element.getData()
    packet = smb3.SMB_PACKET()
    packet['Command'] = s2.SMB2_LOCK
    packet['TreeID'] = tree
    packet['Data'] = request
    try:
        return smb3.recvSMB(smb3.sendSMB(packet)).isValidAnswer(STATUS_SUCCESS)
    except SessionError as error:
        if error.get_error_code() == STATUS_LOCK_NOT_GRANTED:
            return False
        raise


def main():
    address, port, share, name, offset, mode = sys.argv[1:7]
    conn = SMBConnection(address, address, sess_port=int(port), preferredDialect=s2.SMB2_DIALECT_21)
    conn.login('', '')
    tree = conn.connectTree(share)
    smb3 = conn.getSMBServer()
    share_all = s2.FILE_SHARE_READ | s2.FILE_SHARE_WRITE | s2.FILE_SHARE_DELETE
    fid = smb3.create(tree, name, s2.FILE_READ_DATA | s2.FILE_WRITE_DATA, share_all,
                      s2.FILE_NON_DIRECTORY_FILE, s2.FILE_OPEN_IF, 0)
    granted = lock_byte(smb3, tree, fid, int(offset, 0))
    if mode == 'try':
        print('granted' if granted else 'refused', flush=True)
        return 0
    if not granted:
        print('refused', flush=True)
        return 1
    print('held', flush=True)
    sys.stdin.read()
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except Exception as error:  # the caller reads what went wrong
        print('failed: %s' % error, file=sys.stderr, flush=True)
        sys.exit(1)
