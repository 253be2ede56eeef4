"""Reads logconvert's exports back with the analysis tools' own readers and
compares what they read with the Raw words themselves.

export_readers.py FORM CASES: FORM is hdf5 (h5py), edf (MNE) or wav
(soundfile, and `sox --i` on the same file). CASES lists one recording a
line, tab-separated: the name before " Raw.bin", the scan's channels W, the
word rate, the range's position, the HDF5 start_local, and the start to
the second ("2024-01-02 03:04:05").

The grid is worked out here from the Raw words, by the rule logconvert
documents, not taken from logconvert:
- a valid word of channel W or above is a stray word: listed, no cell,
  and the scan stays as it was;
- another valid word begins a new scan when its channel is not above the
  channel of the valid word before it (the first valid word begins scan 0);
- an invalid word (bit 31) takes no cell and is listed with its 31-bit
  payload; invalid and stray words are in the scan of the valid word
  before them (scan 0 before the first);
- a cell of scans 0 to S-1 that no word fills is missing.

Prints, for every recording, "grid NAME SCANS MISSING AT_END INVALID
STRAY" (the grid's totals, AT_END the last scan's cells after its last
word), for hdf5 also "scans NAME N" (the file's `scans` attribute), and a
line "NAME: ..." for every difference found.
"""
import datetime
import re
import struct
import subprocess
import sys

import numpy

FULL_SCALE = [12.0, 5.0, 2.5, 1.25, 0.625, 0.3125, 10.0]
LABEL = ["\u00b112V", "\u00b15V", "\u00b12.5V", "\u00b11.25V", "\u00b1.625V", "\u00b1.3125V", "\u00b110V"]


class Grid:
    def __init__(self, path, channels):
        data = open(path, "rb").read()
        whole = len(data) // 4
        words = struct.unpack("<%dI" % whole, data[: whole * 4])
        self.channels = channels
        self.invalid = []  # (word, payload, scan)
        self.stray = []  # (word, channel, counts, scan)
        cells = {}
        scan, previous = -1, -1
        for number, word in enumerate(words):
            here = max(scan, 0)
            if word >> 31:
                self.invalid.append((number, word & 0x7FFFFFFF, here))
                continue
            channel = (word >> 20) & 7
            counts = word & 0xFFFF
            counts = counts - 65536 if counts >= 32768 else counts
            if channel >= channels:
                self.stray.append((number, channel, counts, here))
                continue
            if scan < 0 or channel <= previous:
                scan += 1
            cells[(scan, channel)] = counts
            previous = channel
        self.scans = scan + 1
        self.counts = numpy.zeros((self.scans, channels), dtype=numpy.int64)
        self.missing = numpy.ones((self.scans, channels), dtype=numpy.uint8)
        for (s, c), counts in cells.items():
            self.counts[s, c] = counts
            self.missing[s, c] = 0
        self.at_end = channels - 1 - previous if self.scans else 0


def read_cases(path):
    cases = []
    for line in open(path, encoding="utf-8"):
        name, channels, rate, range_index, start_local, start = line.rstrip("\n").split("\t")
        cases.append((name, int(channels), float(rate), int(range_index), start_local, start))
    return cases


class Report:
    def __init__(self, name):
        self.name = name

    def expect(self, condition, what):
        if not condition:
            print(f"{self.name}: {what}")
        return condition

    def equal(self, got, expected, what):
        return self.expect(got == expected, f"{what}: {got!r} where {expected!r} was expected")


def volts_within_half_a_count(report, volts, grid, full_scale):
    count = full_scale / 32768
    filled = grid.missing == 0
    farthest = numpy.max(numpy.abs(volts[filled] - grid.counts[filled] * count), initial=0) / count
    report.expect(farthest < 0.5, f"a value {farthest} counts from its word's")


def check_hdf5(report, path, grid, rate, range_index, start_local, name):
    import h5py

    full_scale = FULL_SCALE[range_index]
    with h5py.File(path, "r") as f:
        attrs = {key: f.attrs[key] for key in f.attrs}
        print("scans", name.replace(" ", "_"), int(attrs.get("scans", -1)))
        expected = {
            "channels": grid.channels,
            "word_rate_hz": rate,
            "sample_rate_hz": rate / grid.channels,
            "full_scale_volts": full_scale,
            "volts_per_count": full_scale / 32768,
            "range": LABEL[range_index],
            "start_local": start_local,
            "source_file": name + " Raw.bin",
            "scans": grid.scans,
            "missing_cells": int(grid.missing.sum()),
            "invalid_words": len(grid.invalid),
            "stray_words": len(grid.stray),
            "differential": 1 if name.endswith("D") else 0,
        }
        if "+" in start_local:  # the record's start, with its offset: its instant in UTC too
            instant = datetime.datetime.fromisoformat(start_local).astimezone(datetime.timezone.utc)
            expected["start_utc"] = instant.strftime("%Y-%m-%dT%H:%M:%S.%fZ")
        for key, value in expected.items():
            got = attrs.get(key)
            report.equal(got.item() if isinstance(got, numpy.generic) else got, value, "attribute " + key)
        counts = f["counts"]
        report.equal(counts.attrs.get("units"), "V", "/counts units")
        report.equal(counts.attrs.get("add_offset"), 0.0, "/counts add_offset")
        if report.equal(counts.shape, (grid.scans, grid.channels), "/counts shape"):
            values = counts[()].astype(numpy.int64)
            report.expect((values == grid.counts).all(), "/counts differs from the words")
            volts_within_half_a_count(report, values * counts.attrs["scale_factor"], grid, full_scale)
            report.expect((f["missing"][()] == grid.missing).all(), "/missing differs from the grid's gaps")
        invalid = [(int(r["word"]), int(r["payload"])) for r in f["invalid_words"][()]]
        report.equal(invalid, [(w, p) for w, p, _ in grid.invalid], "/invalid_words")
        stray = [(int(r["word"]), int(r["channel"]), int(r["counts"])) for r in f["stray_words"][()]]
        report.equal(stray, [(w, c, n) for w, c, n, _ in grid.stray], "/stray_words")


# EDF+ annotations of losses, as the export words them.
MISSING_ONE = re.compile(r"missing cell: scan (\d+), channel (\d+)$")
MISSING_RUN = re.compile(r"missing cells: (\d+) from scan (\d+), channel (\d+)$")
MISSING_SPAN = re.compile(r"missing cells: (\d+) between scan (\d+), channel (\d+) and scan (\d+), channel (\d+)$")
INVALID_ONE = re.compile(r"invalid word (\d+): payload 0x([0-9A-F]{8})$")
STRAY_ONE = re.compile(r"stray word (\d+): channel (\d+), (-?\d+) counts$")
WORD_RUN = re.compile(r"(invalid|stray) words: (\d+) from word (\d+)$")
WORD_SPAN = re.compile(r"(invalid|stray) words: (\d+) between words (\d+) and (\d+)$")


def check_edf_losses(report, annotations, grid, sample_rate):
    """Every missing cell, invalid and stray word marked once, at its scan's time."""
    cells = {s * grid.channels + c: s for s, c in zip(*numpy.nonzero(grid.missing))}
    words = {"invalid": {w: (f"{p:08X}", s) for w, p, s in grid.invalid},
             "stray": {w: ((c, n), s) for w, c, n, s in grid.stray}}
    marked = {"cells": set(), "invalid": set(), "stray": set()}

    def mark(kind, items, onset, first_scan, text):
        report.expect(abs(onset - first_scan / sample_rate) < 0.5 / sample_rate,
                      f"'{text}' at {onset} s, its scan at {first_scan / sample_rate} s")
        for item in items:
            report.expect(item not in marked[kind], f"'{text}' marks {item} again")
            marked[kind].add(item)

    for onset, text in annotations:
        if text.startswith("padding: "):
            continue
        if m := MISSING_ONE.match(text):
            cell = int(m[1]) * grid.channels + int(m[2])
            if report.expect(cell in cells, f"'{text}' is no missing cell"):
                mark("cells", [cell], onset, cells[cell], text)
        elif m := MISSING_RUN.match(text) or MISSING_SPAN.match(text):
            first = int(m[2]) * grid.channels + int(m[3])
            last = first + int(m[1]) - 1 if m.re is MISSING_RUN else int(m[4]) * grid.channels + int(m[5])
            inside = [c for c in range(first, last + 1) if c in cells]
            report.equal(len(inside), int(m[1]), f"the missing cells within '{text}'")
            if inside:
                mark("cells", inside, onset, cells[inside[0]], text)
        elif m := INVALID_ONE.match(text):
            word = words["invalid"].get(int(m[1]))
            if report.expect(word is not None and word[0] == m[2], f"'{text}' is no invalid word"):
                mark("invalid", [int(m[1])], onset, word[1], text)
        elif m := STRAY_ONE.match(text):
            word = words["stray"].get(int(m[1]))
            if report.expect(word is not None and word[0] == (int(m[2]), int(m[3])), f"'{text}' is no stray word"):
                mark("stray", [int(m[1])], onset, word[1], text)
        elif m := WORD_RUN.match(text) or WORD_SPAN.match(text):
            first = int(m[3])
            last = first + int(m[2]) - 1 if m.re is WORD_RUN else int(m[4])
            inside = [w for w in range(first, last + 1) if w in words[m[1]]]
            report.equal(len(inside), int(m[2]), f"the {m[1]} words within '{text}'")
            if inside:
                mark(m[1], inside, onset, words[m[1]][inside[0]][1], text)
        else:
            report.expect(False, f"an annotation not of a loss: '{text}'")
    report.equal(marked["cells"], set(cells), "the missing cells marked")
    report.equal(marked["invalid"], set(words["invalid"]), "the invalid words marked")
    report.equal(marked["stray"], set(words["stray"]), "the stray words marked")


def check_edf(report, path, grid, rate, range_index, start):
    import mne

    mne.set_log_level("ERROR")
    full_scale = FULL_SCALE[range_index]
    raw = mne.io.read_raw_edf(path, preload=True)
    sample_rate = rate / grid.channels
    report.expect(abs(raw.info["sfreq"] - sample_rate) < 1e-9, f"rate {raw.info['sfreq']}, not {sample_rate}")
    report.equal(raw.ch_names, [f"Ch{c}" for c in range(grid.channels)], "channels")
    report.equal(raw.info["meas_date"].strftime("%Y-%m-%d %H:%M:%S"), start, "start")
    volts = raw.get_data().T
    if not report.expect(volts.shape[0] >= grid.scans, f"{volts.shape[0]} samples, fewer than the scans"):
        return
    counts = numpy.round(volts * 32768 / full_scale).astype(numpy.int64)
    expected = numpy.where(grid.missing == 1, -32768, grid.counts)
    report.expect((counts[: grid.scans] == expected).all(), "the samples differ from the words")
    report.expect((counts[grid.scans:] == -32768).all(), "the padding is not the digital minimum")
    volts_within_half_a_count(report, volts[: grid.scans], grid, full_scale)
    check_edf_losses(report, [(a["onset"], a["description"]) for a in raw.annotations], grid, sample_rate)


def check_wav(report, path, grid, rate):
    import soundfile

    frames = grid.scans - (1 if grid.at_end else 0)  # a last scan cut short is left out
    header_rate = int(rate / grid.channels + 0.5)
    data, got_rate = soundfile.read(path, dtype="int16", always_2d=True)
    report.equal(got_rate, header_rate, "soundfile's rate")
    report.equal(soundfile.info(path).subtype, "PCM_16", "soundfile's subtype")
    if report.equal(data.shape, (frames, grid.channels), "soundfile's frames and channels"):
        # A missing cell holds 0; the count of them is logconvert's to say.
        report.expect((data.astype(numpy.int64) == grid.counts[:frames]).all(), "the samples differ from the words")
    sox = subprocess.run(["/usr/bin/sox", "--i", path], capture_output=True, text=True, check=True).stdout
    header = {key.strip(): value.strip() for key, value in (line.split(":", 1) for line in sox.splitlines() if ":" in line)}
    report.equal(header.get("Channels"), str(data.shape[1]), "sox's channels")
    report.equal(header.get("Sample Rate"), str(got_rate), "sox's rate")
    report.expect(f" = {data.shape[0]} samples" in header.get("Duration", ""), "sox's samples: " + sox)
    report.equal(header.get("Sample Encoding"), "16-bit Signed Integer PCM", "sox's encoding")


def main():
    form, cases = sys.argv[1], read_cases(sys.argv[2])
    for name, channels, rate, range_index, start_local, start in cases:
        grid = Grid(name + " Raw.bin", channels)
        print("grid", name.replace(" ", "_"), grid.scans, int(grid.missing.sum()), grid.at_end,
              len(grid.invalid), len(grid.stray))
        report = Report(name)
        if form == "hdf5":
            check_hdf5(report, name + ".h5", grid, rate, range_index, start_local, name)
        elif form == "edf":
            check_edf(report, name + ".edf", grid, rate, range_index, start)
        else:
            check_wav(report, name + ".wav", grid, rate)


main()
