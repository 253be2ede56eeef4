"""Reads an HDF5 export back with h5py, as its users read it.

hdf5_contents.py FILE FOLDER: prints the file's layout and attributes as
JSON, and writes each dataset's values to FOLDER: /counts and /missing as
their raw little-endian cells in scan order (counts.bin, missing.bin), the
compound lists as JSON in the printed report.
"""
import json
import sys

import h5py
import numpy


def plain(value):
    if isinstance(value, bytes):
        return value.decode("utf-8")
    if isinstance(value, numpy.generic):
        return value.item()
    if isinstance(value, str):
        return value
    raise TypeError(f"unexpected attribute value {value!r}")


def type_name(dtype):
    string = h5py.check_string_dtype(dtype)
    if string is not None:
        return "str:" + string.encoding
    if dtype.names:
        return [[name, type_name(dtype.fields[name][0])] for name in dtype.names]
    return dtype.str


def attributes(obj):
    return {name: {"type": type_name(obj.attrs.get_id(name).dtype), "value": plain(obj.attrs[name])}
            for name in obj.attrs}


def dataset(d):
    report = {
        "type": type_name(d.dtype),
        "shape": list(d.shape),
        "maxshape": [-1 if m is None else m for m in d.maxshape],
        "chunks": list(d.chunks) if d.chunks else None,
        "compression": d.compression,
        "compression_opts": d.compression_opts,
        "shuffle": d.shuffle,
        "attrs": attributes(d),
    }
    if d.dtype.names:
        report["rows"] = [[plain(row[name]) for name in d.dtype.names] for row in d[()]]
    return report


def main():
    path, folder = sys.argv[1], sys.argv[2]
    with h5py.File(path, "r") as f:
        report = {"attrs": attributes(f), "datasets": {name: dataset(f[name]) for name in f}}
        for name in ("counts", "missing"):
            if name in f:
                f[name][()].astype(f[name].dtype.newbyteorder("<")).tofile(f"{folder}/{name}.bin")
    json.dump(report, sys.stdout)


main()
