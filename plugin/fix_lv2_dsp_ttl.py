#!/usr/bin/env python3
"""Rewrites the parameter descriptions in the dsp.ttl written by JUCE's LV2 helper so that they
describe the values the plug-in takes.

JUCE's LV2 wrapper takes every parameter value from the host in plain units and converts it with
the parameter's own range (RangedAudioParameter::convertTo0to1), and the helper writes
lv2:minimum, lv2:maximum and lv2:default in those units; but it writes a choice's scale points
normalised, i/(n-1). A choice of n entries spans the plain range minimum..minimum+n-1 in whole
steps, so its i-th entry is the plain value minimum+i, and that is what the i-th point becomes.

A parameter named with --runtime-labels takes its entries from data read when the plug-in loads
(the headphone models of the installed data set). What a build can say about them is only what a
plug-in without a data set has: one placeholder entry, padded to two positions so hosts see a
range. Listing the placeholder as a scale point would name something that is not a model on any
machine with a data set, and the models themselves are not known here; so such a parameter keeps
its range and default but loses lv2:enumeration and its scale points, and is marked lv2:integer
(a position in the list the editor names). The helper must have run without a data set: a list
of real names would tie the bundle to the build machine, and the script refuses it.

Anything in a shape this script does not know stops the build: a wrong bundle that installs
quietly is worse than a failed build.

Usage: fix_lv2_dsp_ttl.py <dsp.ttl> [--runtime-labels id ...]
"""

import argparse
import re
import sys

NUMBER = r'-?[0-9]+(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?'

# One parameter as JUCE 7.0.5's writeDspTtl writes it; the block ends with " .\n\n".
PARAMETER = re.compile(r'^plug:(?P<id>[^\s]+)\n\ta lv2:Parameter ;\n(?P<body>.*?) \.\n\n', re.M | re.S)
BODY = re.compile(
    r'(?P<head>\trdfs:label "[^"\\\n]*" ;\n(?:\tpg:group plug:[^\s]+ ;\n)?\trdfs:range atom:Float ;\n)'
    r'(?P<range>\tlv2:default (?P<default>' + NUMBER + r') ;\n'
    r'\tlv2:minimum (?P<minimum>' + NUMBER + r') ;\n'
    r'\tlv2:maximum (?P<maximum>' + NUMBER + r'))'
    r'(?:\t ;\n\tlv2:portProperty lv2:enumeration (?P<toggled>, lv2:toggled )?;\n'
    r'\tlv2:scalePoint (?P<points>.*))?', re.S)
POINT = re.compile(r'\[\n\t\trdfs:label "(?P<label>[^"\\\n]*)" ;\n\t\trdf:value (?P<value>' + NUMBER + r') ;\n\t\]')


class ShapeError(Exception):
    pass


def parse_points(text):
    points = []
    position = 0
    while True:
        match = POINT.match(text, position)
        if not match:
            raise ShapeError('unreadable scale point at: ' + repr(text[position:position + 60]))
        points.append((match['label'], float(match['value'])))
        position = match.end()
        if position == len(text):
            return points
        if not text.startswith(', ', position):
            raise ShapeError('unexpected text between scale points: ' + repr(text[position:position + 60]))
        position += 2


def whole(value):
    if value != int(value):
        raise ShapeError(f'{value} is not a whole number')
    return int(value)


def plain_positions(pid, minimum, maximum, points):
    """The plain value of each point, checked against the normalised shape the helper writes."""
    count = len(points)
    if count < 2:
        raise ShapeError(f'{pid}: {count} scale points')
    if whole(maximum) - whole(minimum) != count - 1:
        raise ShapeError(f'{pid}: {count} entries do not fill the range {minimum}..{maximum} in whole steps')
    for i, (label, value) in enumerate(points):
        normalised = i / (count - 1)
        # Already plain (a helper that writes them so) is as good as normalised.
        if abs(value - normalised) > 1e-6 and value != minimum + i:
            raise ShapeError(f'{pid}: point {i} ("{label}") has value {value}, expected {normalised}')
    return [whole(minimum) + i for i in range(count)]


def rewrite(pid, body, runtime_labels):
    match = BODY.fullmatch(body)
    if not match:
        raise ShapeError(f'{pid}: unexpected description:\n{body}')
    minimum, maximum = float(match['minimum']), float(match['maximum'])
    default = float(match['default'])
    if not minimum <= default <= maximum:
        raise ShapeError(f'{pid}: default {default} outside {minimum}..{maximum}')
    if match['points'] is None:
        if pid in runtime_labels:
            raise ShapeError(f'{pid}: expected a choice')
        return body

    points = parse_points(match['points'])
    labels = [label for label, _ in points]
    values = plain_positions(pid, minimum, maximum, points)
    if pid in runtime_labels:
        if len(set(labels)) != 1:
            raise ShapeError(f'{pid}: the helper listed {labels}; it must run without a data set')
        return (match['head'] + match['range'] + ' ;\n'
                '\trdfs:comment "Position in the list of installed headphone models; the editor names them" ;\n'
                '\tlv2:portProperty lv2:integer')
    if len(set(labels)) != len(labels):
        raise ShapeError(f'{pid}: duplicate labels {labels}')
    written = ', '.join(f'[\n\t\trdfs:label "{label}" ;\n\t\trdf:value {value} ;\n\t]'
                        for label, value in zip(labels, values))
    return (match['head'] + match['range'] + '\t ;\n'
            '\tlv2:portProperty lv2:enumeration ' + (match['toggled'] or '') + ';\n'
            '\tlv2:scalePoint ' + written)


def fix(text, runtime_labels):
    found = set()

    def replace(match):
        found.add(match['id'])
        return f"plug:{match['id']}\n\ta lv2:Parameter ;\n{rewrite(match['id'], match['body'], runtime_labels)} .\n\n"

    fixed = PARAMETER.sub(replace, text)
    declared = text.count('a lv2:Parameter ;')
    if declared != len(found) or declared == 0:
        raise ShapeError(f'{declared} parameters declared, {len(found)} read')
    if missing := set(runtime_labels) - found:
        raise ShapeError(f'no parameter {sorted(missing)}')
    return fixed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('ttl')
    parser.add_argument('--runtime-labels', nargs='*', default=[])
    args = parser.parse_args()
    with open(args.ttl, encoding='utf-8') as file:
        text = file.read()
    try:
        fixed = fix(text, set(args.runtime_labels))
    except ShapeError as error:
        sys.exit(f'{args.ttl}: not the shape this script knows how to fix: {error}')
    with open(args.ttl, 'w', encoding='utf-8') as file:
        file.write(fixed)


if __name__ == '__main__':
    main()
