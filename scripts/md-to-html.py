#!/usr/bin/env python3
"""Renders one of the game's plain Markdown documents as a static HTML page for the browser site.

Only the small subset those documents use is understood: headings (#, ##,
###), paragraphs, "- " list items, **bold**, *italic*, `code`, <https://...>
links and [text](url) links, and a comment line "<!-- lang: xx -->" that
starts a section in another language. Anything else that Markdown would turn
into markup (tables, quotes, code fences, numbered lists, raw HTML) stops the
build instead of reaching the page as stray symbols.

  md-to-html.py IN.md OUT.html [--stylesheet FILE] [--back HREF] [--source-link HREF]
"""
import argparse
import html
import re
import sys

PAGE_CSP = ("default-src 'none'; style-src 'self'; img-src 'self' data:; "
            "base-uri 'none'; form-action 'none'")
LANG_COMMENT = re.compile(r'^<!--\s*lang:\s*([A-Za-z-]+)\s*-->$')
HEADING = re.compile(r'^(#{1,3}) (.+)$')
UNSUPPORTED = [
    (re.compile(r'^\s*\|'), 'table'),
    (re.compile(r'^\s*>'), 'block quote'),
    (re.compile(r'^\s*(```|~~~)'), 'code fence'),
    (re.compile(r'^\s*\d+[.)] '), 'numbered list'),
    (re.compile(r'^\s*[*+] '), 'list item not written as "- "'),
    (re.compile(r'^#{4,}'), 'heading deeper than ###'),
    (re.compile(r'^\s*<(?!!--)'), 'raw HTML'),
]
# Inline forms, tried left to right; the text between them is escaped.
INLINE = re.compile(r'<(https?://[^>\s]+)>'
                    r'|\[([^\]]+)\]\((https?://[^)\s]+|[\w./#-]+)\)'
                    r'|\*\*(.+?)\*\*'
                    r'|\*(\S(?:.*?\S)?)\*'
                    r'|`([^`]+)`')


class FormatError(Exception):
    pass


def inline(text):
    out = []
    pos = 0
    for m in INLINE.finditer(text):
        out.append(html.escape(text[pos:m.start()], quote=False))
        auto, label, target, bold, italic, code = m.groups()
        if auto:
            url = html.escape(auto)
            out.append(f'<a href="{url}">{url}</a>')
        elif label:
            out.append(f'<a href="{html.escape(target)}">{inline(label)}</a>')
        elif bold:
            out.append(f'<strong>{inline(bold)}</strong>')
        elif italic:
            out.append(f'<em>{inline(italic)}</em>')
        else:
            out.append(f'<code>{html.escape(code, quote=False)}</code>')
        pos = m.end()
    out.append(html.escape(text[pos:], quote=False))
    return ''.join(out)


def render_body(markdown):
    """Returns (title, body_html) for the document."""
    body = []
    title = None
    paragraph = []
    items = []
    section_open = False

    def flush():
        if paragraph:
            body.append('<p>' + inline(' '.join(paragraph)) + '</p>')
            paragraph.clear()
        if items:
            body.append('<ul>\n' + '\n'.join('<li>' + inline(i) + '</li>' for i in items) +
                        '\n</ul>')
            items.clear()

    for number, raw in enumerate(markdown.splitlines(), 1):
        line = raw.rstrip()
        if not line.strip():
            flush()
            continue
        lang = LANG_COMMENT.match(line)
        if lang:
            flush()
            if section_open:
                body.append('</section>')
            body.append(f'<section lang="{html.escape(lang.group(1))}">')
            section_open = True
            continue
        for pattern, what in UNSUPPORTED:
            if pattern.match(line):
                raise FormatError(f'line {number}: {what} is not supported: {line!r}')
        heading = HEADING.match(line)
        if heading:
            flush()
            level = len(heading.group(1))
            text = heading.group(2).strip()
            if title is None and level == 1:
                title = text
            body.append(f'<h{level}>{inline(text)}</h{level}>')
        elif line.startswith('- '):
            if paragraph:
                flush()
            items.append(line[2:].strip())
        elif line.startswith('  ') and items:
            items[-1] += ' ' + line.strip()
        else:
            if items:
                flush()
            paragraph.append(line.strip())
    flush()
    if section_open:
        body.append('</section>')
    if title is None:
        raise FormatError('the document has no "# " title')
    return title, '\n'.join(body)


def render_page(markdown, stylesheet=None, back=None, source=None, lang='ko'):
    title, body = render_body(markdown)
    head = [
        '<!doctype html>',
        f'<html lang="{html.escape(lang)}">',
        '<head>',
        '<meta charset="utf-8">',
        '<meta name="viewport" content="width=device-width, initial-scale=1">',
        f'<meta http-equiv="Content-Security-Policy" content="{PAGE_CSP}">',
        f'<title>{html.escape(title, quote=False)}</title>',
        '<link rel="icon" href="data:,">',
    ]
    if stylesheet:
        head.append(f'<link rel="stylesheet" href="{html.escape(stylesheet)}">')
    head += ['</head>', '<body>', '<main>']
    nav = []
    if back:
        nav.append(f'<a href="{html.escape(back)}">게임으로 돌아가기</a>')
    if source:
        nav.append(f'<a href="{html.escape(source)}">원문 파일 ({html.escape(source)})</a>')
    nav_html = ['<nav>' + ' · '.join(nav) + '</nav>'] if nav else []
    return '\n'.join(head + nav_html + [body] + nav_html + ['</main>', '</body>', '</html>']) + '\n'


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('source')
    parser.add_argument('output')
    parser.add_argument('--stylesheet')
    parser.add_argument('--back')
    parser.add_argument('--source-link', dest='source_link')
    args = parser.parse_args(argv)
    with open(args.source, encoding='utf-8') as f:
        markdown = f.read()
    try:
        page = render_page(markdown, args.stylesheet, args.back, args.source_link)
    except FormatError as e:
        print(f'{args.source}: {e}', file=sys.stderr)
        return 1
    with open(args.output, 'w', encoding='utf-8', newline='\n') as f:
        f.write(page)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
