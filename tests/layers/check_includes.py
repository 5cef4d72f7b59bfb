#!/usr/bin/env python3
"""Fails when an #include runs up or sideways across the layers, or when a JUCE-free folder
includes a JUCE header.

The rule is the layer table of ARCHITECTURE.md, read from the tree given as the only argument
(default: this checkout): its "Folder", "May include" and "JUCE" columns. A file follows the row
of the deepest folder that holds it; it may include a path under any folder its row names, unless
a deeper path after "not" excludes it. A tests folder inside a layer or a tool may also include
tests/support. Quoted includes are resolved as the compiler does: beside the file first, then from
the root. Includes outside the table's folders (the standard library, Boost, generated headers)
are not judged.

Prints one line per violation, "file:line: includes X, which layer Y may not include", and exits
1 if there is any; exits 2 when the table cannot be read."""

import os
import re
import sys

TEST_SUPPORT = 'tests/support'
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.c', '.inc')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TOKEN = re.compile(r'(not\s+)?`([^`]+)`')


class TableError(Exception):
    pass


class Rule:
    def __init__(self, folder, allowed, denied, juce):
        self.folder = folder
        self.allowed = allowed
        self.denied = denied
        self.juce = juce


def clean(path):
    return path.strip().strip('/')


def under(path, folder):
    return path == folder or path.startswith(folder + '/')


def deepest(path, folders):
    matches = [f for f in folders if under(path, f)]
    return max(matches, key=len) if matches else None


def cells(line):
    return [cell.strip() for cell in line.strip().strip('|').split('|')]


def read_table(text):
    lines = text.splitlines()
    for start, line in enumerate(lines):
        if line.lstrip().startswith('|') and 'May include' in line:
            break
    else:
        raise TableError('no table with a "May include" column')
    header = cells(lines[start])
    try:
        folder_at, include_at, juce_at = (header.index(name) for name in ('Folder', 'May include', 'JUCE'))
    except ValueError:
        raise TableError('the layer table needs the columns "Folder", "May include" and "JUCE"')
    rules = {}
    for number, line in enumerate(lines[start + 2:], start + 3):
        if not line.lstrip().startswith('|'):
            break
        row = cells(line)
        folder = TOKEN.search(row[folder_at]) if len(row) == len(header) else None
        juce = row[juce_at].lower() if folder else ''
        if folder is None or juce not in ('yes', 'no'):
            raise TableError(f'ARCHITECTURE.md:{number}: a row needs a `folder` and "yes" or "no" under JUCE')
        name = clean(folder.group(2))
        if name in rules:
            raise TableError(f'ARCHITECTURE.md:{number}: {name} has a row already')
        tokens = TOKEN.findall(row[include_at])
        rules[name] = Rule(name, [clean(p) for n, p in tokens if not n], [clean(p) for n, p in tokens if n],
                           juce == 'yes')
    tops = {name.split('/')[0] for name in rules}
    for rule in rules.values():
        for path in rule.allowed + rule.denied:
            if path.split('/')[0] not in tops:
                raise TableError(f'{rule.folder} names {path}, which lies in no folder of the table')
    return rules


def in_layer_tests(path):
    parts = path.split('/')
    return parts[0] != 'tests' and 'tests' in parts[1:-1]


def may_include(rule, target, tests):
    allowed = deepest(target, rule.allowed + ([TEST_SUPPORT] if tests else []))
    denied = deepest(target, rule.denied)
    return allowed is not None and (denied is None or len(allowed) > len(denied))


def is_juce(name):
    first = name.split('/')[0]
    return first.startswith('juce_') or first == 'JuceHeader.h'


def resolve(root, source, delimiter, name):
    if delimiter == '"':
        local = os.path.normpath(os.path.join(os.path.dirname(source), name))
        if not local.startswith('..') and os.path.isfile(os.path.join(root, local)):
            return local.replace(os.sep, '/')
    return os.path.normpath(name).replace(os.sep, '/')


def sources(root, tops):
    for top in sorted(tops):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith(('build', '.')))
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def violations(root, rules):
    tops = {name.split('/')[0] for name in rules}
    missing = [top for top in sorted(tops) if not os.path.isdir(os.path.join(root, top))]
    if missing:
        raise TableError(f'no folder {", ".join(missing)} under {root}')
    found, checked = [], 0
    for source in sources(root, tops):
        checked += 1
        rule = rules[deepest(source, rules)]
        tests = in_layer_tests(source)
        with open(os.path.join(root, source), encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if match is None:
                    continue
                delimiter, name = match.groups()
                if is_juce(name):
                    if not rule.juce:
                        found.append(f'{source}:{number}: includes <{name}>, which layer {rule.folder} '
                                     'may not include (it is JUCE-free)')
                    continue
                target = resolve(root, source, delimiter, name)
                if target.split('/')[0] in tops and not may_include(rule, target, tests):
                    found.append(f'{source}:{number}: includes {target}, which layer {rule.folder} may not include')
    return found, checked


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
    try:
        with open(os.path.join(root, 'ARCHITECTURE.md'), encoding='utf-8') as text:
            rules = read_table(text.read())
        found, checked = violations(root, rules)
    except (OSError, TableError) as error:
        print(f'check_includes: {error}', file=sys.stderr)
        return 2
    for line in found:
        print(line)
    if checked == 0:
        print('check_includes: no source file found', file=sys.stderr)
        return 2
    if not found:
        print(f'{checked} files: every include runs down the layers')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
