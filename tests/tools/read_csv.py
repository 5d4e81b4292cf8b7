#!/usr/bin/env python3
# read_csv.py FILE...: reads session-log CSV files with Python's csv module
# (strict RFC 4180 quoting); prints one JSON object per file, one per line.
"""Read a CSV file the way a caregiver's spreadsheet tool would.

Output, per file, one line of ASCII JSON on standard output:
  bom   true when the file starts with a UTF-8 byte-order mark
  crlf  true when every record, the last one included, ends with CR LF
        (line breaks inside quoted fields belong to the field, not the record)
  rows  the records as lists of strings, BOM stripped from the first field
A file that is not UTF-8 or not valid CSV gives {"error": ...} and exit status 1.
"""

import csv
import io
import json
import sys


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    bom = data.startswith(b"\xef\xbb\xbf")
    try:
        text = data[3:].decode("utf-8") if bom else data.decode("utf-8")
    except UnicodeDecodeError as e:
        return {"error": f"{path}: not UTF-8: {e}"}

    # Lines keep their own endings (newline=""); the ending of the last line a
    # record consumed is that record's terminator.
    endings = []

    def lines():
        for line in io.StringIO(text, newline=""):
            endings.append(line[len(line.rstrip("\r\n")):])
            yield line

    rows, terminators = [], []
    try:
        for row in csv.reader(lines(), strict=True):
            rows.append(row)
            terminators.append(endings[-1])
    except csv.Error as e:
        return {"error": f"{path}: bad CSV: {e}"}

    crlf = all(t == "\r\n" for t in terminators)
    return {"bom": bom, "crlf": crlf, "rows": rows}


def main() -> int:
    status = 0
    for path in sys.argv[1:]:
        result = read(path)
        status = 1 if "error" in result else status
        print(json.dumps(result))
    return status


if __name__ == "__main__":
    sys.exit(main())
