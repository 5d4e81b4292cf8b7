#!/usr/bin/env python3
"""Assembles the facility database's design document _design/kettavo from hub/design/.

    design_document.py OUTPUT.json     writes it (the build ships it as hub-design.json)

hub/design/ is laid out as CouchDB's design document is: validate_doc_update.js,
and views/<name>/map.js with views/<name>/reduce (a built-in reduce's name) beside
it where the view has one. Each .js file holds one function, after comment
lines that say what it is for; those lines stay out of the document, whose
functions begin with "function" as every CouchDB's query server takes them.
The output is the same bytes for the same sources, so uploading it again
changes nothing.
"""
import json
import pathlib
import sys

SOURCES = pathlib.Path(__file__).resolve().parent / "design"


def function_source(path):
    lines = path.read_text(encoding="utf-8").splitlines()
    while lines and (lines[0].startswith("//") or not lines[0].strip()):
        lines.pop(0)
    if not lines or not lines[0].startswith("function"):
        raise ValueError(f"{path}: no function after its comment lines")
    return "\n".join(lines) + "\n"


def design_document(sources=SOURCES):
    views = {}
    for view in sorted(p for p in (sources / "views").iterdir() if p.is_dir()):
        entry = {"map": function_source(view / "map.js")}
        reduce = view / "reduce"
        if reduce.exists():
            entry["reduce"] = reduce.read_text(encoding="utf-8").strip()
        views[view.name] = entry
    return {
        "_id": "_design/kettavo",
        "language": "javascript",
        "views": views,
        "validate_doc_update": function_source(sources / "validate_doc_update.js"),
    }


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    text = json.dumps(design_document(), ensure_ascii=False, indent=1, sort_keys=True) + "\n"
    out = pathlib.Path(argv[1])
    tmp = out.with_name(out.name + ".tmp")
    tmp.write_text(text, encoding="utf-8")
    tmp.replace(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
