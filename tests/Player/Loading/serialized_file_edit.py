#!/usr/bin/env python3
"""Byte edits of a serialized file (format 9, little-endian metadata) for the damaged-bundle tests.

  serialized_file_edit.py FILE set-class PATHID CLASSID   change an object's class ID (and type ID)
  serialized_file_edit.py FILE set-pathid PATHID NEWID    change an object's path ID
  serialized_file_edit.py FILE replace-ref OLD NEW        in the object data, every reference
                                                          (file ID 0, path ID OLD) becomes NEW
  serialized_file_edit.py FILE set-version N              the header's format version
  serialized_file_edit.py FILE last-pathid                prints the last object's path ID
"""
import struct
import sys


def entries(data):
    metadata_size, file_size, version, data_offset = struct.unpack(">IIII", data[:16])
    at = 20
    at = data.index(b"\0", at) + 1  # engine version
    at += 4 + 4 + 4  # target platform, has type trees, long path IDs
    (count,) = struct.unpack_from("<I", data, at)
    at += 4
    for _ in range(count):
        yield at
        at += 20


def find(data, path_id):
    for at in entries(data):
        if struct.unpack_from("<i", data, at)[0] == path_id:
            return at
    sys.exit("no object with path ID %d" % path_id)


def main():
    path, command = sys.argv[1], sys.argv[2]
    args = [int(a) for a in sys.argv[3:]]
    data = bytearray(open(path, "rb").read())
    if command == "set-class":
        at = find(data, args[0])
        struct.pack_into("<i", data, at + 12, args[1])
        struct.pack_into("<H", data, at + 16, args[1] & 0xFFFF)
    elif command == "set-pathid":
        struct.pack_into("<i", data, find(data, args[0]), args[1])
    elif command == "replace-ref":
        old, new = struct.pack("<ii", 0, args[0]), struct.pack("<ii", 0, args[1])
        data_offset = struct.unpack(">I", data[12:16])[0]
        head, body = data[:data_offset], data[data_offset:]
        if old not in body:
            sys.exit("no reference to path ID %d" % args[0])
        data = head + body.replace(old, new)
    elif command == "set-version":
        struct.pack_into(">I", data, 8, args[0])
    elif command == "last-pathid":
        last = None
        for at in entries(data):
            last = struct.unpack_from("<i", data, at)[0]
        if last is None:
            sys.exit("no objects")
        print(last)
        return
    else:
        sys.exit(__doc__)
    open(path, "wb").write(data)


main()
